#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

// An Office Open XML file (.docx, .xlsx) as the zip of parts it is. Parts
// are held in memory; save writes them back in their original order (new
// ones after, "[Content_Types].xml" first) and replaces the file atomically.
class OoxmlPackage
{
public:
    bool open(const QString &path);
    // From bytes already read (tests, a package made in memory).
    bool openData(const QByteArray &zipData);

    bool has(const QString &name) const;
    QByteArray part(const QString &name) const;
    void setPart(const QString &name, const QByteArray &data);
    void removePart(const QString &name);
    QStringList partNames() const;

    bool save(const QString &path, QString *error = nullptr) const;

    // Every space kept: whitespace-only text between runs is text.
    static bool parseXml(const QByteArray &data, pugi::xml_document &doc);
    // No indentation added (it would become text); the declaration kept.
    static QByteArray writeXml(const pugi::xml_document &doc);

    void addDefaultContentType(const QString &extension, const QString &contentType);
    void addOverrideContentType(const QString &partName, const QString &contentType);
    // The new relationship's id ("rId7"); the source's .rels part is made
    // when missing. The target is written relative to the source's folder
    // unless it is absolute ("/...") or an external URL.
    QString addRelationship(const QString &sourcePart, const QString &type, const QString &target);
    // The target of a relationship resolved to a part name ("word/media/image1.png");
    // empty when unknown.
    QString relationshipTarget(const QString &sourcePart, const QString &rId) const;
    // The internal targets of a part's relationships of one type, resolved to
    // part names, in the order the .rels part lists them.
    QStringList relationshipTargets(const QString &sourcePart, const QString &type) const;

    // The .rels part name of a part: "word/document.xml" -> "word/_rels/document.xml.rels".
    static QString relsPartName(const QString &sourcePart);
    // A target relative to a part's folder resolved to a part name ("../media/a.png").
    static QString resolveTarget(const QString &sourcePart, const QString &target);

private:
    QStringList m_order;
    QHash<QString, QByteArray> m_parts;
};
