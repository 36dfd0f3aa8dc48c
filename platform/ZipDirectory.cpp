#include "ZipDirectory.h"

#include <QIODevice>

#include <cstring>

namespace {

quint16 u16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

quint64 u64(const char *p)
{
    return quint64(u32(p)) | quint64(u32(p + 4)) << 32;
}

const char endSignature[] = "PK\x05\x06";
const char zip64EndSignature[] = "PK\x06\x06";
const char zip64LocatorSignature[] = "PK\x06\x07";
const char directorySignature[] = "PK\x01\x02";
const char localSignature[] = "PK\x03\x04";

const quint16 zip64ExtraId = 0x0001;
const quint32 escaped32 = 0xFFFFFFFFu;
const quint16 escaped16 = 0xFFFFu;

// Exactly length bytes at offset, or nothing.
QByteArray readAt(QIODevice *device, quint64 offset, qint64 length)
{
    if (offset > quint64(device->size()) || length > device->size() - qint64(offset) || !device->seek(qint64(offset)))
        return QByteArray();
    QByteArray bytes = device->read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// Reads the local headers in windows: they lie in the order of the
// directory, mostly close together, and a read per header would fetch a
// buffer's worth of the file each time.
class Window
{
public:
    explicit Window(QIODevice *device) : m_device(device) {}
    QByteArray at(quint64 offset, qint64 length)
    {
        // Past the file's end, where an offset near 2^64 would wrap the
        // sums below round to the window's start.
        const quint64 size = quint64(m_device->size());
        if (offset > size || quint64(length) > size - offset)
            return QByteArray();
        if (offset < m_start || offset - m_start + quint64(length) > quint64(m_bytes.size())) {
            const qint64 left = m_device->size() - qint64(qMin<quint64>(offset, quint64(m_device->size())));
            m_start = offset;
            m_bytes = readAt(m_device, offset, qMin(left, qMax<qint64>(length, 16 << 10)));
        }
        if (offset - m_start + quint64(length) > quint64(m_bytes.size()))
            return QByteArray();
        return m_bytes.mid(qsizetype(offset - m_start), length);
    }

private:
    QIODevice *m_device;
    quint64 m_start = 0;
    QByteArray m_bytes;
};

// The values a zip64 extra field holds for the fields escaped in the
// record, in the order the format gives; false when the extra lacks one.
bool zip64Values(const QByteArray &extra, bool sizeEscaped, bool compressedEscaped, bool offsetEscaped,
                 quint64 *size, quint64 *compressed, quint64 *offset)
{
    if (!sizeEscaped && !compressedEscaped && !offsetEscaped)
        return true;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = u16(extra.constData() + at);
        const qsizetype length = u16(extra.constData() + at + 2);
        at += 4;
        if (at + length > extra.size())
            return false;
        if (id == zip64ExtraId) {
            const char *p = extra.constData() + at;
            qsizetype left = length;
            for (const auto &[escaped, value] : {std::pair<bool, quint64 *>{sizeEscaped, size},
                                                 {compressedEscaped, compressed}, {offsetEscaped, offset}}) {
                if (!escaped)
                    continue;
                if (left < 8)
                    return false;
                *value = u64(p);
                p += 8;
                left -= 8;
            }
            return true;
        }
        at += length;
    }
    return false;
}

} // namespace

PackageRefusal ZipDirectory::read(QIODevice *device, qint64 maxEntries, QString *why)
{
    m_entries.clear();
    auto damaged = [why](const QString &text) {
        *why = text;
        return PackageRefusal::Unreadable;
    };
    auto tooMany = [why, maxEntries](quint64 count) {
        *why = QStringLiteral("the package holds %1 entries, more than the %2 it may have")
                   .arg(QString::number(count), QString::number(maxEntries));
        return PackageRefusal::TooLarge;
    };
    const qint64 fileSize = device->size();
    // The end record is the last one in the file's last 64 KiB and 22 bytes
    // (its comment may be up to 64 KiB long), as the zip library finds it.
    const qint64 tailLength = qMin<qint64>(fileSize, 0xFFFF + 22);
    const QByteArray tail = readAt(device, quint64(fileSize - tailLength), tailLength);
    qsizetype found = tail.size() - 22;
    while (found >= 0 && std::memcmp(tail.constData() + found, endSignature, 4) != 0)
        --found;
    if (found < 0)
        return damaged(QStringLiteral("the file has no zip end record"));
    const char *end = tail.constData() + found;
    const quint64 endAt = quint64(fileSize - tailLength + found);
    quint64 countHere = u16(end + 8), count = u16(end + 10), directorySize = u32(end + 12),
            directoryOffset = u32(end + 16);
    bool disksOk = u16(end + 4) == 0 && u16(end + 6) == 0;
    // A zip64 end record, where its locator stands before the end record,
    // holds the true values.
    quint64 recordsEnd = endAt; // where the directory ends, by the records
    const quint16 shortCountHere = u16(end + 8), shortCount = u16(end + 10);
    // The zip library takes the last zip64 locator in the file's last
    // 64 KiB that leads to a zip64 end record, wherever it stands (in the
    // end record's comment, say), and else the end record's own values:
    // where it reads another directory than the one checked here, the
    // records disagree.
    qint64 libraryLocator = -1;
    for (qsizetype i = tail.size() - 4; i >= qMax<qsizetype>(0, tail.size() - 0xFFFF); --i) {
        if (std::memcmp(tail.constData() + i, zip64LocatorSignature, 4) != 0)
            continue;
        const quint64 at = quint64(fileSize - tailLength + i);
        const QByteArray locator = readAt(device, at, 20);
        if (locator.size() == 20 && u32(locator.constData() + 4) == 0 && u32(locator.constData() + 16) == 1
            && readAt(device, u64(locator.constData() + 8), 4) == QByteArray(zip64EndSignature, 4))
            libraryLocator = qint64(at);
        break;
    }
    const auto otherDirectory = [&damaged]() {
        return damaged(QStringLiteral("the zip's end records lead to different central directories"));
    };
    if (libraryLocator >= 0 && quint64(libraryLocator) + 20 != endAt)
        return otherDirectory();
    if (endAt >= 20) {
        const QByteArray locator = readAt(device, endAt - 20, 20);
        if (locator.size() == 20 && std::memcmp(locator.constData(), zip64LocatorSignature, 4) == 0) {
            const quint64 at = u64(locator.constData() + 8);
            const QByteArray record = readAt(device, at, 56);
            if (record.isEmpty() || std::memcmp(record.constData(), zip64EndSignature, 4) != 0)
                return damaged(QStringLiteral("the zip64 end record is missing"));
            disksOk = disksOk && u32(locator.constData() + 4) == 0 && u32(locator.constData() + 16) <= 1
                      && u32(record.constData() + 16) == 0 && u32(record.constData() + 20) == 0;
            countHere = u64(record.constData() + 24);
            count = u64(record.constData() + 32);
            directorySize = u64(record.constData() + 40);
            directoryOffset = u64(record.constData() + 48);
            recordsEnd = at;
            // Passed over by the library, the end record's own values must
            // be the same.
            if (libraryLocator < 0
                && (countHere != shortCountHere || count != shortCount || directorySize != u32(end + 12)
                    || directoryOffset != u32(end + 16)))
                return otherDirectory();
        }
    }
    if (!disksOk)
        return damaged(QStringLiteral("the zip spans several disks"));
    if (count > quint64(maxEntries) || countHere > quint64(maxEntries))
        return tooMany(qMax(count, countHere));
    // Bytes before the zip (a self-extracting stub) move every offset alike.
    if (directoryOffset > recordsEnd || directorySize > recordsEnd - directoryOffset)
        return damaged(QStringLiteral("the central directory lies outside the file"));
    const quint64 shift = recordsEnd - directoryOffset - directorySize;
    const quint64 directoryStart = directoryOffset + shift;
    const QByteArray directory = readAt(device, directoryStart, qint64(directorySize));
    if (directory.size() != qint64(directorySize))
        return damaged(QStringLiteral("the central directory lies outside the file"));

    // Every record the directory holds, to its last byte.
    for (qsizetype at = 0; at < directory.size();) {
        if (qint64(m_entries.size()) >= maxEntries)
            return tooMany(m_entries.size() + 1);
        if (directory.size() - at < 46 || std::memcmp(directory.constData() + at, directorySignature, 4) != 0)
            return damaged(QStringLiteral("the central directory holds a damaged record"));
        const char *r = directory.constData() + at;
        const qsizetype nameLength = u16(r + 28), extraLength = u16(r + 30), commentLength = u16(r + 32);
        if (directory.size() - at - 46 < nameLength + extraLength + commentLength)
            return damaged(QStringLiteral("the central directory holds a damaged record"));
        Entry e;
        e.flags = u16(r + 8);
        e.method = u16(r + 10);
        e.crc = u32(r + 16);
        e.compressedSize = u32(r + 20);
        e.size = u32(r + 24);
        e.localHeader = u32(r + 42);
        e.name = directory.mid(at + 46, nameLength);
        const QByteArray extra = directory.mid(at + 46 + nameLength, extraLength);
        if (!zip64Values(extra, e.size == escaped32, e.compressedSize == escaped32, e.localHeader == escaped32,
                         &e.size, &e.compressedSize, &e.localHeader))
            return damaged(QStringLiteral("the directory record of %1 lacks its zip64 sizes")
                               .arg(QString::fromUtf8(e.name)));
        m_entries.push_back(e);
        at += 46 + nameLength + extraLength + commentLength;
    }
    const quint64 held = m_entries.size();
    if (count != held || countHere != held || (shortCount != escaped16 && shortCount != held)
        || (shortCountHere != escaped16 && shortCountHere != held))
        return damaged(QStringLiteral("the zip end record counts %1 entries, its central directory holds %2")
                           .arg(QString::number(count == held ? countHere : count), QString::number(held)));

    // Each entry's local header names it as the directory does.
    Window window(device);
    for (Entry &e : m_entries) {
        const QString name = QString::fromUtf8(e.name);
        e.localHeader += shift;
        const QByteArray head = window.at(e.localHeader, 30);
        if (head.isEmpty() || e.localHeader + 30 > directoryStart
            || std::memcmp(head.constData(), localSignature, 4) != 0)
            return damaged(QStringLiteral("the local header of %1 is missing").arg(name));
        const quint16 flags = u16(head.constData() + 6);
        const quint16 method = u16(head.constData() + 8);
        const quint32 crc = u32(head.constData() + 14);
        quint64 compressed = u32(head.constData() + 18), size = u32(head.constData() + 22);
        const qint64 nameLength = u16(head.constData() + 26), extraLength = u16(head.constData() + 28);
        const QByteArray named = window.at(e.localHeader + 30, nameLength);
        if (named != e.name)
            return damaged(QStringLiteral("the local header of %1 names %2").arg(name, QString::fromUtf8(named)));
        if (method != e.method)
            return damaged(QStringLiteral("the local header of %1 gives the method %2, its directory record %3")
                               .arg(name, QString::number(method), QString::number(e.method)));
        const quint64 dataStart = e.localHeader + 30 + quint64(nameLength) + quint64(extraLength);
        if (dataStart > directoryStart || e.compressedSize > directoryStart - dataStart)
            return damaged(QStringLiteral("the bytes of %1 run into the central directory").arg(name));
        e.dataStart = dataStart;
        // A data descriptor after the bytes holds what the header leaves out.
        if (flags & 0x08)
            continue;
        if (compressed == escaped32 || size == escaped32) {
            const QByteArray extra = window.at(e.localHeader + 30 + quint64(nameLength), extraLength);
            if (!zip64Values(extra, size == escaped32, compressed == escaped32, false, &size, &compressed, nullptr))
                return damaged(QStringLiteral("the local header of %1 lacks its zip64 sizes").arg(name));
        }
        if (crc != e.crc || compressed != e.compressedSize || size != e.size)
            return damaged(QStringLiteral("the local header of %1 gives another size or CRC than its directory record")
                               .arg(name));
    }
    return PackageRefusal::None;
}
