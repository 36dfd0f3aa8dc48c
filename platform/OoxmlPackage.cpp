#include "OoxmlPackage.h"

#include "FaultPoint.h"
#include "PackageLimits.h"
#include "XmlWellFormed.h"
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
// The thread's inflater, reset, reading raw; null when zlib has none.
z_stream *inflaterOver(const QByteArray &raw)
{
    Codecs &c = codecs();
    if (!c.inflaterReady) {
        if (inflateInit2(&c.inflater, -MAX_WBITS) != Z_OK)
            return nullptr;
        c.inflaterReady = true;
    } else {
        inflateReset(&c.inflater);
    }
    c.inflater.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    c.inflater.avail_in = uInt(raw.size());
    return &c.inflater;
}

bool inflateRaw(const QByteArray &raw, qint64 size, QByteArray *out, bool counted = true)
{
    if (!inflaterOver(raw))
        return false;
    Codecs &c = codecs();
    out->resize(qsizetype(size));
    c.inflater.next_out = reinterpret_cast<Bytef *>(out->data());
    c.inflater.avail_out = uInt(out->size());
    const int rc = inflate(&c.inflater, Z_FINISH);
    if (counted)
        inflatedTotal += qint64(c.inflater.total_out);
    return rc == Z_STREAM_END && qint64(c.inflater.total_out) == size;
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

// Whether an entry's stored bytes inflate to what its records declare,
// its size and CRC, without holding what they inflate to.
bool intact(const OoxmlPackage::Entry &e)
{
    if (e.method == 0)
        return qint64(e.raw.size()) == e.size
            && crc32(0, reinterpret_cast<const Bytef *>(e.raw.constData()), uInt(e.raw.size())) == e.crc;
    z_stream *z = inflaterOver(e.raw);
    if (!z)
        return false;
    Bytef window[64 << 10];
    uLong crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    for (;;) {
        z->next_out = window;
        z->avail_out = sizeof window;
        const int rc = inflate(z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return false; // broken, or ended before its end
        const uInt got = uInt(sizeof window) - z->avail_out;
        total += got;
        if (total > e.size)
            return false;
        crc = crc32(crc, window, got);
        if (rc == Z_STREAM_END)
            return total == e.size && crc == e.crc;
    }
}

// ASCII letters in one case: part names are compared so, as the package
// format has it ("Sheet1.xml" is "sheet1.xml", "É" is not "é").
QString foldedName(const QString &name)
{
    QString folded = name;
    for (QChar &c : folded)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

const char *const contentTypesFolded = "[content_types].xml";

QString damagedEntry(const QString &name)
{
    return QStringLiteral("the entry %1 is damaged: its bytes do not give the size and CRC its zip records state")
        .arg(name);
}

QString notWellFormed(const QString &name, const QString &fault)
{
    return QStringLiteral("%1 is not well-formed XML: %2").arg(name, fault);
}

// Bytes inflated to check the CRC of entries that are only copied: a
// package's parts may hold their media uncompressed, not a bomb's worth.
qint64 copiedBytes(const PackageLimits &limits)
{
    return limits.totalBytes * 8;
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
// checked before any entry is read; then each is kept as it is stored,
// taken from the zip's bytes where its own records say it lies. The
// records are first checked against one another (ZipDirectory): read
// apart, they could describe another package than other readers see.
// shared: the entries' bytes refer into zipData, which outlives them (a
// read-back), instead of being copied.
PackageRefusal readZip(const QByteArray &zipData, qint64 maxEntries, QStringList &order,
                       QHash<QString, OoxmlPackage::Entry> &parts, QString *why, bool shared = false)
{
    QBuffer device;
    device.setData(zipData);
    if (!device.open(QIODevice::ReadOnly))
        return PackageRefusal::Unreadable;
    ZipDirectory layout;
    const PackageRefusal refusal = layout.read(&device, maxEntries, why);
    if (refusal != PackageRefusal::None)
        return refusal;
    // Part names are one name in any ASCII case: two that differ only
    // there are one part twice.
    QSet<QString> names;
    // What the entries say they store, together: more than the whole file
    // means entries sharing their bytes, each read again.
    quint64 stored = 0;
    // Where each lies is kept: no two may share bytes.
    std::vector<std::pair<quint64, quint64>> ranges;
    ranges.reserve(layout.entries().size());
    order.reserve(qsizetype(layout.entries().size()));
    parts.reserve(qsizetype(layout.entries().size()));
    for (const ZipDirectory::Entry &z : layout.entries()) {
        if (z.name.size() > maxNameBytes)
            return PackageRefusal::Unreadable;
        const QString name = QString::fromUtf8(z.name);
        if (hostileName(name)) {
            *why = QStringLiteral("an entry is named %1").arg(name);
            return PackageRefusal::Unreadable;
        }
        if (name.endsWith(QLatin1Char('/')))
            continue; // a folder's own entry
        const QString folded = foldedName(name);
        if (names.contains(folded)) {
            *why = QStringLiteral("two entries are named %1").arg(name);
            return PackageRefusal::Unreadable;
        }
        names.insert(folded);
        if (z.method != 0 && z.method != Z_DEFLATED)
            return PackageRefusal::Unreadable; // no other method belongs in an office file
        if (z.flags & 0x01) {
            *why = QStringLiteral("%1 is encrypted").arg(name);
            return PackageRefusal::Unreadable;
        }
        // An entry of 4 GB or more (a size only zip64 holds) comes from no
        // office program, and none could be copied into a plain zip again.
        if (z.size >= 0xFFFFFFFFu || z.compressedSize >= 0xFFFFFFFFu) {
            *why = QStringLiteral("%1 declares %2 bytes").arg(name, QString::number(z.size));
            return PackageRefusal::TooLarge;
        }
        // A stored entry holds its bytes as they are: another size is a lie.
        if (z.method == 0 && z.size != z.compressedSize)
            return PackageRefusal::Unreadable;
        stored += z.compressedSize;
        if (stored > quint64(zipData.size())) {
            *why = QStringLiteral("the entries store more bytes than the file holds");
            return PackageRefusal::Unreadable;
        }
        // ZipDirectory saw the bytes end before the central directory.
        ranges.emplace_back(z.dataStart, z.dataStart + z.compressedSize);
        OoxmlPackage::Entry e;
        e.method = z.method;
        e.crc = z.crc;
        e.size = qint64(z.size);
        const char *at = zipData.constData() + z.dataStart;
        e.raw = shared ? QByteArray::fromRawData(at, qsizetype(z.compressedSize))
                       : QByteArray(at, qsizetype(z.compressedSize));
        if (e.method == 0) {
            e.data = e.raw;
            e.inflated = true;
            if (crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())) != e.crc) {
                *why = damagedEntry(name);
                return PackageRefusal::Unreadable;
            }
        }
        order.append(name);
        parts.insert(name, e);
    }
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
    bool pruned = false; // a theme relationship leading nowhere dropped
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
    // Its records first, where they lie: a package refused for its entries
    // is not read.
    if (file.size() <= bound) {
        ZipDirectory layout;
        const PackageRefusal refusal = layout.read(&file, PackageLimits::current().entries, &m_why);
        if (refusal != PackageRefusal::None) {
            m_refusal = refusal;
            return false;
        }
        m_why.clear();
        file.seek(0);
    }
    QByteArray bytes;
    switch (PackageLimits::readOpened(file, bound, &bytes)) {
    case PackageLimits::Read_Ok:
        break;
    case PackageLimits::Read_TooLarge:
        m_refusal = PackageRefusal::TooLarge;
        m_why = QStringLiteral("the file holds %1 bytes, more than the %2 a package may have")
                    .arg(QString::number(file.size()), QString::number(bound));
        return false;
    case PackageLimits::Read_Unreadable:
        return false;
    }
    return openBytes(bytes, PackageLimits::current().entries);
}

bool OoxmlPackage::openData(const QByteArray &zipData)
{
    return openBytes(zipData, PackageLimits::current().entries);
}

bool OoxmlPackage::openBytes(const QByteArray &zipData, qint64 maxEntries)
{
    QStringList order;
    QHash<QString, Entry> parts;
    QString why;
    PackageRefusal refusal = readZip(zipData, maxEntries, order, parts, &why);
    if (refusal == PackageRefusal::None && !order.isEmpty())
        refusal = checkOpened(order, parts, &why);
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
        m_folded.insert(foldedName(name), name);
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

PackageRefusal OoxmlPackage::checkOpened(const QStringList &order, QHash<QString, Entry> &parts, QString *why)
{
    const PackageLimits &limits = PackageLimits::current();
    // Every entry inflated once to its CRC, unkept, when it can be: what a
    // fill copies unread goes into the output as it is. A part no fill
    // would read (over a part's bound, or inflating like a bomb) is checked
    // when it is copied, if it is; so is what passes one part's bound
    // together: a package refused for its size is not inflated whole first.
    qint64 declared = 0, checked = 0;
    const QString *types = nullptr;
    for (const QString &name : order) {
        Entry &e = parts[name];
        declared += e.size;
        if (declared > copiedBytes(limits)) {
            *why = QStringLiteral("the entries declare %1 bytes together, more than the %2 a package may hold")
                       .arg(QString::number(declared), QString::number(copiedBytes(limits)));
            return PackageRefusal::TooLarge;
        }
        if (foldedName(name) == QLatin1String(contentTypesFolded))
            types = &name;
        if (e.checked || e.size > limits.partBytes || checked + e.size > limits.partBytes
            || (e.size > limits.ratioStart && e.size / limits.bombRatio > qint64(e.raw.size())))
            continue;
        checked += e.size;
        if (!intact(e)) {
            *why = damagedEntry(name);
            return PackageRefusal::Unreadable;
        }
        e.checked = true;
    }
    // The content types say what each part is: a package without them is
    // no office document, and one whose fill adds a part changes them.
    if (!types) {
        *why = QStringLiteral("the package has no %1").arg(QLatin1String(contentTypesPart));
        return PackageRefusal::Unreadable;
    }
    const Entry &t = parts[*types];
    QByteArray data;
    if (t.size > limits.partBytes || !entryBytes(t, &data)) {
        *why = damagedEntry(*types);
        return PackageRefusal::Unreadable;
    }
    const QString fault = XmlWellFormed::fault(data);
    if (!fault.isEmpty()) {
        *why = notWellFormed(*types, fault);
        return PackageRefusal::Unreadable;
    }
    pugi::xml_document doc;
    parseXml(data, doc);
    const pugi::xml_node root = doc.document_element();
    const char *colon = std::strchr(root.name(), ':');
    if (std::strcmp(colon ? colon + 1 : root.name(), "Types") != 0) {
        *why = QStringLiteral("%1 holds no content types").arg(*types);
        return PackageRefusal::Unreadable;
    }
    return PackageRefusal::None;
}

QString OoxmlPackage::stored(const QString &name) const
{
    const QString n = normalName(name);
    if (m_parts.contains(n))
        return n;
    const auto other = m_folded.constFind(foldedName(n));
    return other != m_folded.constEnd() ? other.value() : n;
}

bool OoxmlPackage::has(const QString &name) const
{
    return m_parts.contains(stored(name));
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
        weighPart(stored(name));
    return m_refusal == PackageRefusal::None;
}

const QByteArray &OoxmlPackage::partData(const QString &name) const
{
    static const QByteArray none;
    const QString n = stored(name);
    flushListing(n);
    const auto it = m_parts.constFind(n);
    if (it == m_parts.constEnd() || !weighPart(it.key()))
        return none;
    const Entry &e = it.value();
    if (!e.inflated) {
        // A broken entry reads as empty, and refuses the package as damaged.
        QByteArray data;
        if (!inflateRaw(e.raw, e.size, &data)
            || crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) != e.crc) {
            m_refused.insert(n);
            if (m_refusal == PackageRefusal::None) {
                m_refusal = PackageRefusal::Unreadable;
                m_why = damagedEntry(n);
            }
            return none;
        }
        e.data = data;
        e.inflated = true;
        e.checked = true;
    }
    return e.data;
}

QByteArray OoxmlPackage::part(const QString &name) const
{
    return partData(name);
}

QString OoxmlPackage::unfitName(const QString &name) const
{
    // A name in another case is the part of that name.
    const QString n = stored(name);
    if (m_parts.contains(n))
        return QString();
    // A name as long as the one found in a template is not put in a box whole.
    const QString shown = n.size() > 100 ? n.left(80) + QStringLiteral("...") : n;
    if (n.size() > maxNameBytes || hostileName(n))
        return QStringLiteral("a part would be named %1, which no package may hold").arg(shown);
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
    m_folded.insert(foldedName(name), name);
}

void OoxmlPackage::setPart(const QString &name, const QByteArray &data)
{
    // Written into the part the name leads to, in any case, under its own name.
    const QString n = stored(name);
    dropListing(n);
    const auto old = m_parts.constFind(n);
    if (old == m_parts.constEnd())
        addName(n);
    else if (m_opened.contains(n) && !m_original.contains(n))
        m_original.insert(n, old.value());
    Entry entry;
    entry.data = data;
    entry.inflated = true;
    entry.checked = true;
    m_parts.insert(n, entry);
    m_weighed.insert(n);
    m_refused.remove(n);
}

void OoxmlPackage::removePart(const QString &name)
{
    const QString n = stored(name);
    dropListing(n);
    if (m_parts.remove(n)) {
        m_order.removeAll(n);
        m_folded.remove(foldedName(n));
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
    // What is copied unread goes into the document as the template holds
    // it, and was stored whole: entries open could not check are checked now.
    for (const QString &name : m_order) {
        const Entry &e = *m_parts.constFind(name);
        if (!e.raw.isEmpty() && !e.checked) {
            if (!intact(e)) {
                if (damaged)
                    *damaged = true;
                return fail(damagedEntry(name));
            }
            e.checked = true;
        }
    }
    ReplacingFile out(path);
    if (!out.open())
        return fail(out.errorString());
    QStringList order = m_order;
    const QString types = stored(QString::fromLatin1(contentTypesPart));
    if (order.removeAll(types))
        order.prepend(types);
    QHash<QString, Written> written;
    // Made in memory and written at once; the read-back reads these bytes.
    QBuffer zipped;
    zipped.open(QIODevice::WriteOnly);
    {
        QuaZip zip(&zipped);
        zip.setAutoClose(false); // read back below, never closed by the zip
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
    if (!out.write(zipped.data()) || !out.close())
        return fail(out.errorString());
    // What would be handed over is what was written, as the reader reads it.
    const QString wrong = readBack(zipped.data(), order, written);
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

QString OoxmlPackage::readBack(const QByteArray &zipData, const QStringList &order,
                               const QHash<QString, Written> &written) const
{
    QStringList names;
    QHash<QString, Entry> stored;
    QString why;
    // The reader's own rules, but not its bounds: they are for what others
    // make. Read where the bytes lie: each entry refers into them.
    if (readZip(zipData, std::numeric_limits<qint64>::max(), names, stored, &why, true) != PackageRefusal::None)
        return QStringLiteral("the document written is no package that opens")
            + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    const QSet<QString> held(names.cbegin(), names.cend());
    // Relationships name parts in any case.
    QSet<QString> heldFolded, openedFolded;
    for (const QString &name : names)
        heldFolded.insert(foldedName(name));
    for (const QString &name : m_opened)
        openedFolded.insert(foldedName(name));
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
        if (!mine.data.isEmpty() && isXmlName(name) && !XmlWellFormed::fault(mine.data).isEmpty())
            return QStringLiteral("the part %1 written is not well-formed XML").arg(name);
    }
    // Every internal relationship leads to a part the document holds, but
    // those the template itself had leading nowhere.
    for (const QString &name : order) {
        const QString source = relsSource(name);
        if (source.isNull() || (!source.isEmpty() && !heldFolded.contains(foldedName(source))))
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
            if (heldFolded.contains(foldedName(it.value())))
                continue;
            if (!openedFolded.contains(foldedName(it.value()))) {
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
                if (was != before->constEnd() && foldedName(was.value()) == foldedName(it.value()))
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

bool OoxmlPackage::parseXml(const QByteArray &data, pugi::xml_document &doc, QString *why)
{
    // The encoding as its byte-order mark or declaration gives it (UTF-16
    // parts are real); the tree holds UTF-8, which its declaration then
    // names, so that the part written again says what its bytes are.
    const pugi::xml_parse_result result =
        doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata
                                                                 | pugi::parse_declaration,
                        pugi::encoding_auto);
    // Out of memory is no fault of the part's: it ends the fill that needed
    // it as any failed allocation does, not told as damage.
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!result) {
        if (why) {
            const bool empty = data.trimmed().isEmpty();
            *why = empty ? QStringLiteral("the part is empty")
                         : QStringLiteral("%1 (line %2)")
                               .arg(QString::fromLatin1(result.description()),
                                    QString::number(data.left(qsizetype(result.offset)).count('\n') + 1));
        }
        return false;
    }
    if (result.encoding != pugi::encoding_utf8) {
        const pugi::xml_node declaration = doc.first_child();
        if (declaration.type() == pugi::node_declaration)
            if (pugi::xml_attribute encoding = declaration.attribute("encoding"))
                encoding.set_value("UTF-8");
    }
    return true;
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
    const QString n = stored(name);
    const QByteArray &data = partData(n);
    const auto it = m_parts.constFind(n);
    if (it == m_parts.constEnd() || m_refused.contains(n)) {
        doc.reset();
        return false;
    }
    // Checked once as a strict reader reads it: pugixml takes much that
    // is not XML. What the fill set is its own, but is checked alike.
    const auto refuse = [&](const QString &fault) {
        doc.reset();
        m_refused.insert(n);
        if (m_refusal == PackageRefusal::None) {
            m_refusal = PackageRefusal::Unreadable;
            m_why = notWellFormed(n, fault);
        }
        return false;
    };
    QString fault;
    if (!parseXml(data, doc, &fault)) {
        const QString bytes = XmlWellFormed::bytesFault(data);
        return refuse(bytes.isEmpty() ? fault : bytes);
    }
    // The depth first: a part refused for it is not read again.
    const int bound = PackageLimits::current().depth;
    if (!nestsDeeper(doc, bound)) {
        if (!it->xmlChecked) {
            fault = XmlWellFormed::bytesFault(data);
            if (fault.isEmpty())
                fault = XmlWellFormed::treeFault(doc);
            if (!fault.isEmpty())
                return refuse(fault);
            it->xmlChecked = true;
        }
        return true;
    }
    doc.reset();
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
        l->overrides.insert(foldedName(QString::fromUtf8(o.attribute("PartName").value())).toUtf8(),
                            o); // the last of equal names counts
    return l;
}

OoxmlPackage::Listing &OoxmlPackage::listing(const QString &partName, const char *root, const char *ns)
{
    const QString name = stored(partName);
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
    const QString n = stored(name);
    auto it = m_listings.find(n);
    if (it == m_listings.end()) {
        if (!m_parts.contains(n))
            return nullptr;
        it = m_listings.emplace(n, readListing(n, "Relationships", relationshipsNs)).first;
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
    m_listings.erase(stored(name));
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
    // An override naming the part in another case is the part's.
    const QByteArray name = (QLatin1Char('/') + stored(partName)).toUtf8();
    const QByteArray key = foldedName(QString::fromUtf8(name)).toUtf8();
    pugi::xml_node node = types.overrides.value(key);
    if (!node) {
        node = types.doc.document_element().append_child("Override");
        node.append_attribute("PartName") = name.constData();
        node.append_attribute("ContentType");
        types.overrides.insert(key, node);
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
    // A theme relationship leading to no part goes once the part is
    // rewritten: nothing names it by its id, and LibreOffice, which opens a
    // document whose theme is missing, cannot open one that also holds a
    // picture while the relationship is there.
    if (!rels.pruned) {
        rels.pruned = true;
        pugi::xml_node r = rels.doc.document_element().child("Relationship");
        while (r) {
            const pugi::xml_node next = r.next_sibling("Relationship");
            const QByteArray type(r.attribute("Type").value());
            if (type.endsWith("/theme") && qstrcmp(r.attribute("TargetMode").value(), "External") != 0
                && !has(resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value())))) {
                rels.byId.remove(QString::fromUtf8(r.attribute("Id").value()));
                rels.doc.document_element().remove_child(r);
            }
            r = next;
        }
    }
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
    const QString target = stored(resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value())));
    // Named by its id in a template's content (a header, a sheet, a
    // drawing), a part the template lacks makes it a document no reader
    // opens, nor its filled copy.
    if (!m_opened.isEmpty() && !m_parts.contains(target) && m_refusal == PackageRefusal::None) {
        m_refusal = PackageRefusal::Unreadable;
        m_why = QStringLiteral("the relationship %1 of %2 leads to %3, which the package does not hold")
                    .arg(rId, normalName(sourcePart), target);
    }
    return target;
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
            targets << stored(resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value())));
    return targets;
}
