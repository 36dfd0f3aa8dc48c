#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include "PackageRefusal.h"

#include <map>
#include <memory>

// An Office Open XML file (.docx, .xlsx) as the zip of parts it is. Parts
// are held in memory; save writes them back in their original order (new
// ones after, "[Content_Types].xml" first) and replaces the file atomically
// (a link at its name is replaced, never written through).
// The parts read are bounded (PackageLimits): a part over the bound, or
// one that takes the parts read together over theirs, is refused, reads
// as empty and refuses the save; media only copied through never count.
// The relationships and content types that the add functions change stay
// parsed and are written back once, when their part is read, copied or saved.
// Part names compare without ASCII case, as the package format has them:
// every function taking a name finds the part in another case, writes it
// under its own name, and adds none beside it. Opening checks what the
// fill will copy (each entry's CRC) and the content types; every part
// parsed is held to XML 1.0 (XmlWellFormed), and a part that is not
// well-formed refuses the package as damaged. UTF-16 parts are
// read; written again, they are UTF-8 and say so.
class OoxmlPackage
{
public:
    OoxmlPackage();
    OoxmlPackage(const OoxmlPackage &other);
    OoxmlPackage &operator=(const OoxmlPackage &other);
    OoxmlPackage(OoxmlPackage &&) noexcept;
    OoxmlPackage &operator=(OoxmlPackage &&) noexcept;
    ~OoxmlPackage();

    bool open(const QString &path);
    // From bytes already read (tests, a package made in memory).
    bool openData(const QByteArray &zipData);

    bool has(const QString &name) const;
    QByteArray part(const QString &name) const;
    void setPart(const QString &name, const QByteArray &data);
    void removePart(const QString &name);
    QStringList partNames() const;

    // Before the file replaces what stands at path, what was written is
    // read back with open's own rules: every entry present as it was
    // saved (none of the package's left out but those removed), the parts
    // written whole and, when XML, well-formed, every internal
    // relationship target there. damaged: true when the save refused for
    // that (or for a part name no package may hold); error says why.
    bool save(const QString &path, QString *error = nullptr, bool *damaged = nullptr) const;

    // Why a part of this name cannot be added: the name open refuses in a
    // package. Empty when it can (also for a part already there, in any
    // ASCII case: that name leads to it).
    QString unfitName(const QString &name) const;
    // The names a fill may add checked before it starts: false (and the
    // package refused as unreadable) when one cannot be added.
    bool mayAdd(const QStringList &names);
    // Refuses the package as unreadable, for a reason its reader found
    // (the first reason stays).
    void refuseAsDamaged(const QString &why);

    // The parts weighed together, by the sizes the zip declares, before
    // any is inflated: false (and refused) when they pass the bounds.
    bool weigh(const QStringList &names) const;

    // TooLarge once a part was refused for its size (None otherwise), and why.
    PackageRefusal refusal() const { return m_refusal; }
    QString refusalReason() const { return m_why; }
    // Saved as Strict Open XML: the package's relationships are of the
    // strict kind, which none of the readers here understand.
    bool isStrict() const;
    // Bytes inflated by every package since the last reset (tests see
    // that inflation stopped at the bound).
    static qint64 bytesInflated();
    static void resetBytesInflated();

    // Every space kept: whitespace-only text between runs is text. why:
    // what stopped the parse, when it stops.
    static bool parseXml(const QByteArray &data, pugi::xml_document &doc, QString *why = nullptr);
    // A part of this package parsed as parseXml does. One whose elements
    // nest deeper than PackageLimits::depth is refused as one over the
    // bounds is (TooLarge): every walk over it would cost its depth again.
    bool parsePart(const QString &name, pugi::xml_document &doc) const;
    // No indentation added (it would become text); the declaration kept.
    static QByteArray writeXml(const pugi::xml_document &doc);

    void addDefaultContentType(const QString &extension, const QString &contentType);
    void addOverrideContentType(const QString &partName, const QString &contentType);
    // The new relationship's id ("rId7"); the source's .rels part is made
    // when missing. The target is written relative to the source's folder
    // unless it is absolute ("/...") or an external URL.
    QString addRelationship(const QString &sourcePart, const QString &type, const QString &target);
    // The target of a relationship resolved to a part name ("word/media/image1.png");
    // empty when unknown. In an opened package, a target it does not hold
    // refuses it as damaged: the content names that part by the id.
    QString relationshipTarget(const QString &sourcePart, const QString &rId) const;
    // The internal targets of a part's relationships of one type, resolved to
    // part names, in the order the .rels part lists them.
    QStringList relationshipTargets(const QString &sourcePart, const QString &type) const;

    // The .rels part name of a part: "word/document.xml" -> "word/_rels/document.xml.rels".
    static QString relsPartName(const QString &sourcePart);
    // A target relative to a part's folder resolved to a part name ("../media/a.png").
    static QString resolveTarget(const QString &sourcePart, const QString &target);

    // One entry of the zip. A part read and not changed keeps its
    // compressed bytes and is written back as they are; it is inflated only
    // when read.
    struct Entry
    {
        mutable QByteArray data;
        mutable bool inflated = false;
        QByteArray raw; // compressed as in the file; empty once changed
        int method = 0;
        quint32 crc = 0;
        qint64 size = 0;
        mutable bool checked = false;    // its bytes give its size and CRC
        mutable bool xmlChecked = false; // well-formed XML, as a strict reader reads it
    };

private:
    struct Listing;

    bool openBytes(const QByteArray &zipData, qint64 maxEntries);
    // What open holds an opened package to beyond its zip: each entry
    // intact, as far as open checks them, and the content types there.
    static PackageRefusal checkOpened(const QStringList &order, QHash<QString, Entry> &parts, QString *why);
    // The name of the part a name leads to: part names compare without
    // ASCII case. The name itself (without a leading "/") when none.
    QString stored(const QString &name) const;
    // A new part's name taken into the order; refuses the package when
    // the name cannot be added.
    void addName(const QString &name);
    // What save wrote of a changed part: the CRC of its bytes, and the CRC
    // and size of the stream it stored.
    struct Written
    {
        quint32 crc = 0;
        quint32 storedCrc = 0;
        qint64 stored = 0;
    };
    // Why the file at path does not hold this package as save wrote it.
    QString readBack(const QByteArray &zipData, const QStringList &order, const QHash<QString, Written> &written) const;

    const QByteArray &partData(const QString &name) const;
    // The part kept parsed for the add functions, made when missing.
    Listing &listing(const QString &name, const char *root, const char *ns);
    std::unique_ptr<Listing> readListing(const QString &name, const char *root, const char *ns) const;
    // A .rels part parsed and kept; null when there is none.
    const Listing *relationships(const QString &name) const;
    // Weighs a part (by its key) once; false when it is refused.
    bool weighPart(const QString &name) const;
    // Changed listings written back into their parts.
    void flushListings() const;
    void flushListing(const QString &name) const;
    void dropListing(const QString &name);

    mutable std::map<QString, std::unique_ptr<Listing>> m_listings;

    QStringList m_order;
    QHash<QString, Entry> m_parts;
    QHash<QString, QString> m_folded; // part names in one ASCII case, to the name
    // The entries as opened, those removed since, and the first of each
    // that was replaced: what the read-back of a save holds it to.
    QSet<QString> m_opened;
    QSet<QString> m_removed;
    QHash<QString, Entry> m_original;
    // Parts weighed against the bounds (and those refused), per package:
    // copies share their entries, each counts what it reads. Parts set
    // here are never weighed.
    mutable QSet<QString> m_weighed;
    mutable QSet<QString> m_refused;
    mutable qint64 m_read = 0; // bytes of the parts read, as the bounds count them
    mutable PackageRefusal m_refusal = PackageRefusal::None;
    mutable QString m_why;
};
