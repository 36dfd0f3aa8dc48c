#include "OoxmlPackage.h"

#include "FaultPoint.h"
#include "PackageLimits.h"
#include "ZipDirectory.h"

#include <QBuffer>
#include "ReplacingFile.h"

#include <QFile>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <quazip/unzip.h>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <atomic>
#include <vector>
#include <cstring>


namespace {

const char *const contentTypesPart = "[Content_Types].xml";
const char *const contentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char *const relationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *const strictBase = "http://purl.oclc.org/ooxml/";

std::atomic<qint64> inflatedTotal{0};

// A part name as the zip holds it: no leading slash.
QString normalName(const QString &name)
{
    QString n = name;
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return n;
}

// One deflate and one inflate stream per thread, reset for each part: a
// stream's 256 KiB of state allocated and freed per part makes the heap
// grow and shrink on every save.
struct Codecs
{
    z_stream deflater{};
    z_stream inflater{};
    bool deflaterReady = false;
    bool inflaterReady = false;
    ~Codecs()
    {
        if (deflaterReady)
            deflateEnd(&deflater);
        if (inflaterReady)
            inflateEnd(&inflater);
    }
};

Codecs &codecs()
{
    thread_local Codecs c;
    return c;
}

bool deflateRaw(const QByteArray &data, QByteArray *out)
{
    Codecs &c = codecs();
    if (!c.deflaterReady) {
        if (deflateInit2(&c.deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        c.deflaterReady = true;
    } else {
        deflateReset(&c.deflater);
    }
    out->resize(qsizetype(deflateBound(&c.deflater, uLong(data.size()))));
    c.deflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    c.deflater.avail_in = uInt(data.size());
    c.deflater.next_out = reinterpret_cast<Bytef *>(out->data());
    c.deflater.avail_out = uInt(out->size());
    if (deflate(&c.deflater, Z_FINISH) != Z_STREAM_END)
        return false;
    out->resize(qsizetype(c.deflater.total_out));
    return true;
}

// Into a buffer of the declared size, which the caller has bounded: zlib
// stops when it is full, so a stream holding more than it declares ends
// there and is broken. What a save reads back of its own is not counted.
bool inflateRaw(const QByteArray &raw, qint64 size, QByteArray *out, bool counted = true)
{
    Codecs &c = codecs();
    if (!c.inflaterReady) {
        if (inflateInit2(&c.inflater, -MAX_WBITS) != Z_OK)
            return false;
        c.inflaterReady = true;
    } else {
        inflateReset(&c.inflater);
    }
    out->resize(qsizetype(size));
    c.inflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    c.inflater.avail_in = uInt(raw.size());
    c.inflater.next_out = reinterpret_cast<Bytef *>(out->data());
    c.inflater.avail_out = uInt(out->size());
    const int rc = inflate(&c.inflater, Z_FINISH);
    if (counted)
        inflatedTotal += qint64(c.inflater.total_out);
    return rc == Z_STREAM_END && qint64(c.inflater.total_out) == size;
}

// A name that a naive unzip would write outside its folder, or that means
// another name on another system (a drive or stream after ":", a piece
// whose trailing dots and spaces Windows drops, a control character): no
// office program writes one.
bool hostileName(const QString &name)
{
    if (name.contains(QLatin1Char('\\')))
        return true;
    QStringView path(name);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1); // a folder's own entry
    // An empty piece is a leading or doubled "/"; "." and ".." end in a dot.
    for (const QStringView piece : path.split(QLatin1Char('/'))) {
        if (piece.isEmpty() || piece.endsWith(QLatin1Char('.')) || piece.endsWith(QLatin1Char(' '))
            || piece.contains(QLatin1Char(':')))
            return true;
        for (const QChar c : piece)
            if (c.category() == QChar::Other_Control)
                return true;
    }
    return false;
}

// The longest entry name kept: real ones are a few dozen characters.
const qsizetype maxNameBytes = 1024;

// The entries are counted from the central directory and their names
// checked before any entry is read; then each is kept as it is stored.
PackageRefusal readZip(QIODevice *device, qint64 maxEntries, QStringList &order,
                       QHash<QString, OoxmlPackage::Entry> &parts, QString *why)
{
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return PackageRefusal::Unreadable;
    // The records checked against one another first: the zip library reads
    // what the end record counts, from where each local header says.
    ZipDirectory layout;
    const PackageRefusal refusal = layout.read(device, maxEntries, why);
    if (refusal != PackageRefusal::None)
        return refusal;
    QuaZip zip(device);
    if (!zip.open(QuaZip::mdUnzip))
        return PackageRefusal::Unreadable;
    auto tooMany = [&](qint64 count) {
        *why = QStringLiteral("the package holds %1 entries, more than the %2 it may have")
                   .arg(QString::number(count), QString::number(maxEntries));
        return PackageRefusal::TooLarge;
    };
    const qint64 declared = zip.getEntriesCount();
    if (declared > maxEntries)
        return tooMany(declared);
    // The central directory walked alone first: the count it declares may lie.
    struct Listed
    {
        QString name;
        bool folder = false;
        OoxmlPackage::Entry entry;
    };
    std::vector<Listed> listed;
    // Part names are one name in any case: two that differ only there are
    // one part twice.
    QSet<QString> names;
    qint64 count = 0;
    // What the entries say they store, together: more than the whole file
    // means entries sharing their bytes, each read again.
    quint64 stored = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++count > maxEntries)
            return tooMany(count);
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info) || info.name.size() > maxNameBytes)
            return PackageRefusal::Unreadable;
        const QString name = info.name;
        if (hostileName(name)) {
            *why = QStringLiteral("an entry is named %1").arg(name);
            return PackageRefusal::Unreadable;
        }
        Listed l;
        l.name = name;
        l.folder = name.endsWith(QLatin1Char('/'));
        if (l.folder) {
            listed.push_back(std::move(l));
            continue;
        }
        const QString folded = name.toCaseFolded();
        if (names.contains(folded)) {
            *why = QStringLiteral("two entries are named %1").arg(name);
            return PackageRefusal::Unreadable;
        }
        names.insert(folded);
        if (info.method != 0 && info.method != Z_DEFLATED)
            return PackageRefusal::Unreadable; // no other method belongs in an office file
        // An entry of 4 GB or more (a size only zip64 holds) comes from no
        // office program, and none could be copied into a plain zip again.
        if (info.uncompressedSize >= 0xFFFFFFFFu || info.compressedSize >= 0xFFFFFFFFu) {
            *why = QStringLiteral("%1 declares %2 bytes").arg(name, QString::number(info.uncompressedSize));
            return PackageRefusal::TooLarge;
        }
        // A stored entry holds its bytes as they are: another size is a lie.
        if (info.method == 0 && info.uncompressedSize != info.compressedSize)
            return PackageRefusal::Unreadable;
        stored += info.compressedSize;
        if (stored > quint64(device->size())) {
            *why = QStringLiteral("the entries store more bytes than the file holds");
            return PackageRefusal::Unreadable;
        }
        l.entry.method = info.method;
        l.entry.crc = info.crc;
        l.entry.size = qint64(info.uncompressedSize);
        listed.push_back(std::move(l));
    }
    if (zip.getZipError() != UNZ_OK || count != qint64(layout.entries().size()))
        return PackageRefusal::Unreadable;
    // Then each entry's bytes as they are stored: none is inflated here.
    // Where each lies is kept: no two may share bytes.
    std::vector<std::pair<quint64, quint64>> ranges;
    ranges.reserve(listed.size());
    size_t next = 0;
    for (bool more = zip.goToFirstFile(); more && next < listed.size(); more = zip.goToNextFile()) {
        Listed &l = listed[next++];
        if (l.folder)
            continue;
        QuaZipFile file(&zip);
        int method = 0, level = 0;
        QuaZipFileInfo64 info;
        // Read to the size the directory gives, no more (a buffer of a
        // reader's own size per entry would be kept with it).
        if (!zip.getCurrentFileInfo(&info) || info.compressedSize > quint64(device->size())
            || !file.open(QIODevice::ReadOnly, &method, &level, true))
            return PackageRefusal::Unreadable;
        const quint64 at = unzGetCurrentFileZStreamPos64(zip.getUnzFile());
        ranges.emplace_back(at, at + info.compressedSize);
        l.entry.raw = file.read(qint64(info.compressedSize));
        const bool whole = l.entry.raw.size() == qint64(info.compressedSize);
        file.close();
        if (!whole)
            return PackageRefusal::Unreadable;
        if (l.entry.method == 0) {
            l.entry.data = l.entry.raw;
            l.entry.inflated = true;
            if (crc32(0, reinterpret_cast<const Bytef *>(l.entry.data.constData()), uInt(l.entry.data.size()))
                != l.entry.crc)
                return PackageRefusal::Unreadable;
        }
        order.append(l.name);
        parts.insert(l.name, l.entry);
    }
    zip.close();
    if (next != listed.size() || zip.getZipError() != UNZ_OK)
        return PackageRefusal::Unreadable;
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) {
            *why = QStringLiteral("two entries share their bytes");
            return PackageRefusal::Unreadable;
        }
    return PackageRefusal::None;
}

} // namespace

// A relationships or content types part kept parsed while the add
// functions change it, with what they look up indexed: parsing and writing
// the part again for each picture made a fill's cost grow with the square
// of its pictures.
struct OoxmlPackage::Listing
{
    pugi::xml_document doc;
    bool changed = false;
    QSet<QString> ids;                           // relationship ids
    QHash<QString, pugi::xml_node> byId;         // relationships by id, as read
    QSet<QString> extensions;                    // default content types, lower case
    QHash<QByteArray, pugi::xml_node> overrides; // override content types by part name
};

OoxmlPackage::OoxmlPackage() = default;
OoxmlPackage::OoxmlPackage(OoxmlPackage &&) noexcept = default;
OoxmlPackage &OoxmlPackage::operator=(OoxmlPackage &&) noexcept = default;
OoxmlPackage::~OoxmlPackage() = default;

OoxmlPackage::OoxmlPackage(const OoxmlPackage &other)
{
    *this = other;
}

OoxmlPackage &OoxmlPackage::operator=(const OoxmlPackage &other)
{
    if (this != &other) {
        other.flushListings();
        m_listings.clear();
        m_order = other.m_order;
        m_parts = other.m_parts;
        m_folded = other.m_folded;
        m_opened = other.m_opened;
        m_removed = other.m_removed;
        m_original = other.m_original;
        // A copy is refused as its original is, and counts what it counted.
        m_weighed = other.m_weighed;
        m_refused = other.m_refused;
        m_read = other.m_read;
        m_refusal = other.m_refusal;
        m_why = other.m_why;
    }
    return *this;
}

bool OoxmlPackage::open(const QString &path)
{
    QFile file;
    if (!PackageLimits::openRegular(file, path))
        return false;
    // The file is held whole: one larger than the parts read may be together
    // is refused unread, whatever it holds.
    const qint64 bound = PackageLimits::current().totalBytes;
    if (file.size() > bound) {
        m_refusal = PackageRefusal::TooLarge;
        m_why = QStringLiteral("the file holds %1 bytes, more than the %2 a package may have")
                    .arg(QString::number(file.size()), QString::number(bound));
        return false;
    }
    // Read where it lies: a package refused for its entries is not read.
    return openDevice(&file, PackageLimits::current().entries);
}

bool OoxmlPackage::openData(const QByteArray &zipData)
{
    QByteArray copy = zipData;
    QBuffer buffer(&copy);
    return openDevice(&buffer, PackageLimits::current().entries);
}

bool OoxmlPackage::openDevice(QIODevice *device, qint64 maxEntries)
{
    QStringList order;
    QHash<QString, Entry> parts;
    QString why;
    const PackageRefusal refusal = readZip(device, maxEntries, order, parts, &why);
    if (refusal != PackageRefusal::None || order.isEmpty()) {
        m_refusal = refusal;
        m_why = why;
        return false;
    }
    m_listings.clear();
    m_order = order;
    m_parts = parts;
    m_folded.clear();
    for (const QString &name : std::as_const(order))
        m_folded.insert(name.toCaseFolded(), name);
    m_opened = QSet<QString>(order.cbegin(), order.cend());
    m_removed.clear();
    m_original.clear();
    m_weighed.clear();
    m_refused.clear();
    m_read = 0;
    m_refusal = PackageRefusal::None;
    m_why.clear();
    return true;
}

bool OoxmlPackage::has(const QString &name) const
{
    return m_parts.contains(normalName(name));
}

bool OoxmlPackage::weighPart(const QString &name) const
{
    const auto it = m_parts.constFind(name);
    if (it == m_parts.constEnd())
        return true;
    if (!m_weighed.contains(name)) {
        // Weighed by the size it declares before anything is inflated; it
        // is then inflated into that size and no further.
        m_weighed.insert(name);
        const Entry &e = it.value();
        const PackageLimits &limits = PackageLimits::current();
        const qint64 size = e.inflated ? qint64(e.data.size()) : e.size;
        QString why;
        // The stricter ratio only once the parts read pass one part's bound.
        const qint64 ratio = m_read + size > limits.partBytes ? limits.inflateRatio : limits.bombRatio;
        if (size > limits.partBytes)
            why = QStringLiteral("%1 holds %2 bytes, more than the %3 a part may have")
                      .arg(name, QString::number(size), QString::number(limits.partBytes));
        else if (!e.inflated && size > limits.ratioStart && size / ratio > qint64(e.raw.size()))
            why = QStringLiteral("%1 inflates from %2 to %3 bytes, more than %4 times")
                      .arg(name, QString::number(e.raw.size()), QString::number(size), QString::number(ratio));
        else if (m_read + size > limits.totalBytes)
            why = QStringLiteral("with %1 the parts read hold %2 bytes, more than the %3 they may have together")
                      .arg(name, QString::number(m_read + size), QString::number(limits.totalBytes));
        if (!why.isEmpty()) {
            m_refused.insert(name);
            if (m_refusal == PackageRefusal::None) {
                m_refusal = PackageRefusal::TooLarge;
                m_why = why;
            }
        } else {
            m_read += size;
        }
    }
    return !m_refused.contains(name);
}

bool OoxmlPackage::weigh(const QStringList &names) const
{
    for (const QString &name : names)
        weighPart(normalName(name));
    return m_refusal == PackageRefusal::None;
}

const QByteArray &OoxmlPackage::partData(const QString &name) const
{
    static const QByteArray none;
    flushListing(normalName(name));
    const auto it = m_parts.constFind(normalName(name));
    if (it == m_parts.constEnd() || !weighPart(it.key()))
        return none;
    const Entry &e = it.value();
    if (!e.inflated) {
        // A broken entry reads as empty, as a missing one does.
        QByteArray data;
        if (!inflateRaw(e.raw, e.size, &data)
            || crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) != e.crc)
            data.clear();
        e.data = data;
        e.inflated = true;
    }
    return e.data;
}

QByteArray OoxmlPackage::part(const QString &name) const
{
    return partData(name);
}

QString OoxmlPackage::unfitName(const QString &name) const
{
    const QString n = normalName(name);
    if (m_parts.contains(n))
        return QString();
    // A name as long as the one found in a template is not put in a box whole.
    const QString shown = n.size() > 100 ? n.left(80) + QStringLiteral("...") : n;
    if (n.size() > maxNameBytes || hostileName(n))
        return QStringLiteral("a part would be named %1, which no package may hold").arg(shown);
    const auto other = m_folded.constFind(n.toCaseFolded());
    if (other != m_folded.constEnd())
        return QStringLiteral("a part would be named %1, which differs from the part %2 only in case")
            .arg(shown, other.value());
    return QString();
}

bool OoxmlPackage::mayAdd(const QStringList &names)
{
    for (const QString &name : names) {
        const QString why = unfitName(name);
        if (why.isEmpty())
            continue;
        refuseAsDamaged(why);
        return false;
    }
    return true;
}

void OoxmlPackage::refuseAsDamaged(const QString &why)
{
    if (m_refusal != PackageRefusal::None)
        return;
    m_refusal = PackageRefusal::Unreadable;
    m_why = why;
}

void OoxmlPackage::addName(const QString &name)
{
    // Added all the same: the refusal keeps the package from being saved.
    mayAdd({name});
    m_order.append(name);
    m_folded.insert(name.toCaseFolded(), name);
}

void OoxmlPackage::setPart(const QString &name, const QByteArray &data)
{
    const QString n = normalName(name);
    dropListing(n);
    const auto old = m_parts.constFind(n);
    if (old == m_parts.constEnd())
        addName(n);
    else if (m_opened.contains(n) && !m_original.contains(n))
        m_original.insert(n, old.value());
    Entry entry;
    entry.data = data;
    entry.inflated = true;
    m_parts.insert(n, entry);
    m_weighed.insert(n);
    m_refused.remove(n);
}

void OoxmlPackage::removePart(const QString &name)
{
    const QString n = normalName(name);
    dropListing(n);
    if (m_parts.remove(n)) {
        m_order.removeAll(n);
        m_folded.remove(n.toCaseFolded());
        if (m_opened.contains(n))
            m_removed.insert(n);
    }
    m_weighed.remove(n);
    m_refused.remove(n);
}

QStringList OoxmlPackage::partNames() const
{
    return m_order;
}

bool OoxmlPackage::save(const QString &path, QString *error, bool *damaged) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (damaged)
        *damaged = false;
    // A refused part read as empty: what was built on it is not the document.
    if (m_refusal != PackageRefusal::None) {
        if (damaged)
            *damaged = m_refusal == PackageRefusal::Unreadable;
        return fail(m_why);
    }
    flushListings();
    ReplacingFile out(path);
    if (!out.open())
        return fail(out.errorString());
    QStringList order = m_order;
    const QString types = QString::fromLatin1(contentTypesPart);
    if (order.removeAll(types))
        order.prepend(types);
    QHash<QString, Written> written;
    {
        QuaZip zip(out.device());
        zip.setAutoClose(false); // committed below, never closed by the zip
        // Names as they are, whatever the locale: a name is UTF-8 in a package.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            return fail(QStringLiteral("cannot start the zip"));
        for (const QString &name : std::as_const(order)) {
            const Entry &e = *m_parts.constFind(name);
            QByteArray compressed = e.raw;
            int method = e.method;
            quint32 crc = e.crc;
            qint64 size = e.size;
            if (compressed.isEmpty() && !e.data.isEmpty()) {
                // Changed or new: deflated here (an unchanged part keeps its bytes).
                method = Z_DEFLATED;
                crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
                size = e.data.size();
                if (!deflateRaw(e.data, &compressed))
                    return fail(QStringLiteral("cannot compress %1").arg(name));
            } else if (compressed.isEmpty()) {
                method = 0;
                crc = 0;
                size = 0;
            }
            if (e.raw.isEmpty())
                written.insert(name, {crc, quint32(crc32(0, reinterpret_cast<const Bytef *>(compressed.constData()),
                                                         uInt(compressed.size()))),
                                      compressed.size()});
            // The faults a writer could make, for the read-back to find.
            if (faultWanted("package-entry-left-out"))
                continue;
            if (faultWanted("package-entry-garbled") && !compressed.isEmpty())
                compressed[compressed.size() / 2] = char(compressed[compressed.size() / 2] ^ 0x5A);
            QuaZipFile file(&zip);
            QuaZipNewInfo info(name);
            info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
            info.uncompressedSize = ulong(size);
            if (!file.open(QIODevice::WriteOnly, info, nullptr, crc, method, Z_DEFAULT_COMPRESSION, true))
                return fail(QStringLiteral("cannot add %1").arg(name));
            if (file.write(compressed) != compressed.size())
                return fail(QStringLiteral("cannot write %1").arg(name));
            file.close();
            if (file.getZipError() != ZIP_OK)
                return fail(QStringLiteral("cannot write %1").arg(name));
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK)
            return fail(QStringLiteral("cannot finish the zip"));
    }
    if (!out.close())
        return fail(out.errorString());
    // What would be handed over is what was written, as the reader reads it.
    const QString wrong = readBack(out.temporaryPath(), order, written);
    if (!wrong.isEmpty()) {
        out.cancel();
        if (damaged)
            *damaged = true;
        return fail(wrong);
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

namespace {

bool isXmlName(const QString &name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

// The part a relationships part speaks for ("word/_rels/document.xml.rels"
// -> "word/document.xml", "_rels/.rels" -> the package, ""); null when the
// name is no relationships part's.
QString relsSource(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    if (!folder.endsWith(QLatin1String("_rels/")) || !name.endsWith(QLatin1String(".rels")))
        return QString();
    const QString file = name.mid(slash + 1);
    const QString source = folder.chopped(6) + file.chopped(5);
    return source.isEmpty() ? QStringLiteral("") : source;
}

// An entry's bytes as stored, inflated; false when broken.
bool entryBytes(const OoxmlPackage::Entry &e, QByteArray *data)
{
    if (e.method == 0) {
        *data = e.raw;
    } else if (!inflateRaw(e.raw, e.size, data, false)) {
        return false;
    }
    return crc32(0, reinterpret_cast<const Bytef *>(data->constData()), uInt(data->size())) == e.crc;
}

// The internal relationships of a relationships part, by id, to their targets resolved.
QHash<QString, QString> internalTargets(const QByteArray &rels, const QString &source)
{
    QHash<QString, QString> targets;
    pugi::xml_document doc;
    OoxmlPackage::parseXml(rels, doc);
    for (pugi::xml_node r : doc.document_element().children("Relationship"))
        if (qstrcmp(r.attribute("TargetMode").value(), "External") != 0)
            targets.insert(QString::fromUtf8(r.attribute("Id").value()),
                           OoxmlPackage::resolveTarget(source, QString::fromUtf8(r.attribute("Target").value())));
    return targets;
}

} // namespace

QString OoxmlPackage::readBack(const QString &path, const QStringList &order,
                               const QHash<QString, Written> &written) const
{
    QFile file;
    QStringList names;
    QHash<QString, Entry> stored;
    QString why;
    // The reader's own rules, but not its bounds: they are for what others make.
    if (!PackageLimits::openRegular(file, path))
        return QStringLiteral("the document written cannot be read");
    if (readZip(&file, std::numeric_limits<qint64>::max(), names, stored, &why) != PackageRefusal::None)
        return QStringLiteral("the document written is no package that opens")
            + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    const QSet<QString> held(names.cbegin(), names.cend());
    for (const QString &name : m_opened)
        if (!m_removed.contains(name) && !held.contains(name))
            return QStringLiteral("the document written lacks the entry %1").arg(name);
    if (names != order) {
        for (const QString &name : order)
            if (!held.contains(name))
                return QStringLiteral("the document written lacks the entry %1").arg(name);
        return QStringLiteral("the document written holds other entries than were saved");
    }
    for (const QString &name : order) {
        const Entry &mine = *m_parts.constFind(name);
        const Entry &theirs = stored[name];
        if (!mine.raw.isEmpty()) {
            // Copied as it was stored: the same bytes.
            if (theirs.raw != mine.raw || theirs.method != mine.method || theirs.crc != mine.crc
                || theirs.size != mine.size)
                return QStringLiteral("the entry %1 was not written as the template stores it").arg(name);
            continue;
        }
        // The stream stored is the one deflated from the part's bytes.
        const Written w = written.value(name);
        if (theirs.crc != w.crc || theirs.size != qint64(mine.data.size()) || theirs.raw.size() != w.stored
            || crc32(0, reinterpret_cast<const Bytef *>(theirs.raw.constData()), uInt(theirs.raw.size()))
                   != w.storedCrc)
            return QStringLiteral("the part %1 was not written whole").arg(name);
        pugi::xml_document doc;
        if (!mine.data.isEmpty() && isXmlName(name) && !parseXml(mine.data, doc))
            return QStringLiteral("the part %1 written is not well-formed XML").arg(name);
    }
    // Every internal relationship leads to a part the document holds, but
    // those the template itself had leading nowhere.
    for (const QString &name : order) {
        const QString source = relsSource(name);
        if (source.isNull() || (!source.isEmpty() && !held.contains(source)))
            continue;
        const Entry &mine = *m_parts.constFind(name);
        const bool changed = mine.raw.isEmpty();
        // Unchanged, it leads where it led in the template: only a part
        // removed since can be missing.
        if (!changed && m_removed.isEmpty())
            continue;
        QByteArray rels;
        if (changed)
            rels = mine.data;
        else if (mine.size > PackageLimits::current().partBytes || !entryBytes(mine, &rels))
            continue; // the template's as it was, never read
        const QHash<QString, QString> targets = internalTargets(rels, source);
        std::optional<QHash<QString, QString>> before;
        for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
            if (held.contains(it.value()))
                continue;
            if (!m_opened.contains(it.value())) {
                if (!changed)
                    continue; // the template's own, leading nowhere
                if (!before) {
                    QByteArray old;
                    const auto original = m_original.constFind(name);
                    before = original != m_original.constEnd() && original->size <= PackageLimits::current().partBytes
                                     && entryBytes(*original, &old)
                                 ? internalTargets(old, source)
                                 : QHash<QString, QString>();
                }
                const auto was = before->constFind(it.key());
                if (was != before->constEnd() && was.value() == it.value())
                    continue; // led nowhere in the template already
            }
            return QStringLiteral("the relationship %1 of %2 leads to %3, which the document does not hold")
                .arg(it.key(), source.isEmpty() ? QStringLiteral("the package") : source, it.value());
        }
    }
    return QString();
}

bool OoxmlPackage::isStrict() const
{
    pugi::xml_document doc;
    if (!parsePart(QStringLiteral("_rels/.rels"), doc))
        return false;
    for (pugi::xml_node r : doc.document_element().children("Relationship"))
        if (std::strncmp(r.attribute("Type").value(), strictBase, std::strlen(strictBase)) == 0)
            return true;
    return false;
}

qint64 OoxmlPackage::bytesInflated()
{
    return inflatedTotal;
}

void OoxmlPackage::resetBytesInflated()
{
    inflatedTotal = 0;
}

bool OoxmlPackage::parseXml(const QByteArray &data, pugi::xml_document &doc)
{
    const pugi::xml_parse_result result =
        doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata
                                                                 | pugi::parse_declaration,
                        pugi::encoding_utf8);
    // Out of memory is no fault of the part's: it ends the fill that needed
    // it as any failed allocation does, not told as damage.
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    return bool(result);
}

namespace {

// Whether elements nest more than bound levels below doc (its root element
// is level 1); walked without a stack, and stopped once past the bound.
bool nestsDeeper(const pugi::xml_document &doc, int bound)
{
    int depth = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element && n.first_child()) {
            if (++depth > bound)
                return true;
            n = n.first_child();
            continue;
        }
        if (n.type() == pugi::node_element && depth + 1 > bound)
            return true;
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (n == doc)
                return false;
            --depth;
        }
        n = n.next_sibling();
    }
    return false;
}

} // namespace

bool OoxmlPackage::parsePart(const QString &name, pugi::xml_document &doc) const
{
    if (!parseXml(part(name), doc))
        return false;
    const int bound = PackageLimits::current().depth;
    if (!nestsDeeper(doc, bound))
        return true;
    doc.reset();
    const QString n = normalName(name);
    m_refused.insert(n);
    if (m_refusal == PackageRefusal::None) {
        m_refusal = PackageRefusal::TooLarge;
        m_why = QStringLiteral("%1 nests its elements more than %2 levels deep").arg(n, QString::number(bound));
    }
    return false;
}

QByteArray OoxmlPackage::writeXml(const pugi::xml_document &doc)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void *data, size_t size) override
        {
            out.append(static_cast<const char *>(data), qsizetype(size));
        }
    } writer;
    // A parsed declaration is a node and written as it was; a document
    // without one gets pugixml's plain one.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

namespace {

pugi::xml_node documentRoot(pugi::xml_document &doc, const char *name, const char *ns)
{
    pugi::xml_node root = doc.document_element();
    if (!root) {
        pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        root = doc.append_child(name);
        root.append_attribute("xmlns") = ns;
    }
    return root;
}

} // namespace

std::unique_ptr<OoxmlPackage::Listing> OoxmlPackage::readListing(const QString &name, const char *root,
                                                                 const char *ns) const
{
    auto l = std::make_unique<Listing>();
    parsePart(name, l->doc);
    pugi::xml_node top = documentRoot(l->doc, root, ns);
    for (pugi::xml_node r : top.children("Relationship")) {
        const QString id = QString::fromUtf8(r.attribute("Id").value());
        l->ids.insert(id);
        if (!l->byId.contains(id))
            l->byId.insert(id, r); // the first of equal ids counts
    }
    for (pugi::xml_node d : top.children("Default"))
        l->extensions.insert(QString::fromUtf8(d.attribute("Extension").value()).toLower());
    for (pugi::xml_node o : top.children("Override"))
        l->overrides.insert(QByteArray(o.attribute("PartName").value()), o); // the last of equal names counts
    return l;
}

OoxmlPackage::Listing &OoxmlPackage::listing(const QString &name, const char *root, const char *ns)
{
    auto it = m_listings.find(name);
    if (it != m_listings.end())
        return *it->second;
    const bool existed = has(name);
    std::unique_ptr<Listing> l = readListing(name, root, ns);
    if (!existed) {
        // In its place in the order now, written when flushed.
        addName(name);
        Entry entry;
        entry.inflated = true;
        m_parts.insert(name, entry);
        l->changed = true;
    }
    return *m_listings.emplace(name, std::move(l)).first->second;
}

const OoxmlPackage::Listing *OoxmlPackage::relationships(const QString &name) const
{
    // Parsed once and kept, also when it does not parse: a document naming
    // its relationships thousands of times reads them once.
    auto it = m_listings.find(name);
    if (it == m_listings.end()) {
        if (!has(name))
            return nullptr;
        it = m_listings.emplace(name, readListing(name, "Relationships", relationshipsNs)).first;
    }
    return it->second.get();
}

void OoxmlPackage::flushListing(const QString &name) const
{
    const auto it = m_listings.find(name);
    if (it == m_listings.end() || !it->second->changed)
        return;
    // Writing a kept listing back changes no content, only its form.
    auto *self = const_cast<OoxmlPackage *>(this);
    if (m_opened.contains(name) && !m_original.contains(name))
        self->m_original.insert(name, m_parts.value(name));
    Entry entry;
    entry.data = writeXml(it->second->doc);
    entry.inflated = true;
    self->m_parts.insert(name, entry);
    it->second->changed = false;
}

void OoxmlPackage::flushListings() const
{
    for (const auto &listing : m_listings)
        flushListing(listing.first);
}

void OoxmlPackage::dropListing(const QString &name)
{
    m_listings.erase(name);
}

void OoxmlPackage::addDefaultContentType(const QString &extension, const QString &contentType)
{
    Listing &types = listing(QString::fromLatin1(contentTypesPart), "Types", contentTypesNs);
    const QString key = extension.toLower();
    if (types.extensions.contains(key))
        return; // an extension has one type
    pugi::xml_node root = types.doc.document_element();
    // Defaults come before overrides, as office programs write them.
    pugi::xml_node before = root.child("Override");
    pugi::xml_node node = before ? root.insert_child_before("Default", before) : root.append_child("Default");
    node.append_attribute("Extension") = extension.toUtf8().constData();
    node.append_attribute("ContentType") = contentType.toUtf8().constData();
    types.extensions.insert(key);
    types.changed = true;
}

void OoxmlPackage::addOverrideContentType(const QString &partName, const QString &contentType)
{
    Listing &types = listing(QString::fromLatin1(contentTypesPart), "Types", contentTypesNs);
    const QByteArray name = (QLatin1Char('/') + normalName(partName)).toUtf8();
    pugi::xml_node node = types.overrides.value(name);
    if (!node) {
        node = types.doc.document_element().append_child("Override");
        node.append_attribute("PartName") = name.constData();
        node.append_attribute("ContentType");
        types.overrides.insert(name, node);
    }
    node.attribute("ContentType") = contentType.toUtf8().constData();
    types.changed = true;
}

QString OoxmlPackage::relsPartName(const QString &sourcePart)
{
    const QString n = normalName(sourcePart);
    const int slash = n.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : n.left(slash + 1);
    return folder + QStringLiteral("_rels/") + n.mid(slash + 1) + QStringLiteral(".rels");
}

QString OoxmlPackage::resolveTarget(const QString &sourcePart, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = normalName(sourcePart).split(QLatin1Char('/'));
        parts.removeLast(); // the source's own name
    }
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

QString OoxmlPackage::addRelationship(const QString &sourcePart, const QString &type, const QString &target)
{
    Listing &rels = listing(relsPartName(sourcePart), "Relationships", relationshipsNs);
    int n = int(rels.ids.size()) + 1;
    while (rels.ids.contains(QStringLiteral("rId%1").arg(n)))
        ++n;
    const QString id = QStringLiteral("rId%1").arg(n);
    pugi::xml_node node = rels.doc.document_element().append_child("Relationship");
    node.append_attribute("Id") = id.toUtf8().constData();
    node.append_attribute("Type") = type.toUtf8().constData();
    node.append_attribute("Target") = target.toUtf8().constData();
    if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
        node.append_attribute("TargetMode") = "External";
    rels.ids.insert(id);
    rels.byId.insert(id, node);
    rels.changed = true;
    return id;
}

QString OoxmlPackage::relationshipTarget(const QString &sourcePart, const QString &rId) const
{
    const Listing *rels = relationships(relsPartName(sourcePart));
    if (!rels)
        return QString();
    const pugi::xml_node r = rels->byId.value(rId);
    if (!r || qstrcmp(r.attribute("TargetMode").value(), "External") == 0)
        return QString();
    return resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()));
}

QStringList OoxmlPackage::relationshipTargets(const QString &sourcePart, const QString &type) const
{
    QStringList targets;
    const Listing *rels = relationships(relsPartName(sourcePart));
    if (!rels)
        return targets;
    const QByteArray t = type.toUtf8();
    for (pugi::xml_node r : rels->doc.document_element().children("Relationship"))
        if (qstrcmp(r.attribute("Type").value(), t.constData()) == 0
            && qstrcmp(r.attribute("TargetMode").value(), "External") != 0)
            targets << resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()));
    return targets;
}
