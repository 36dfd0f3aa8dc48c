#pragma once

#include <QByteArray>
#include <QList>

#include <zlib.h>

// Zip entries made by hand in the suites: the raw deflate stream a zip
// stores for some bytes, and their CRC.
namespace zipBytes {

inline QByteArray deflated(const QByteArray &data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

inline quint32 crc(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

} // namespace zipBytes


namespace zipBytes {

// An entry of a zip written by hand, as other writers store theirs.
struct Written
{
    QByteArray name;
    QByteArray data;
    bool stored = false;     // method 0; else deflated
    bool descriptor = false; // bit 3: no CRC or sizes in the local header, a data descriptor after the bytes
    bool zip64 = false;      // the sizes (and the offset) in zip64 extras, 0xFFFFFFFF in their fields
    // A local header that disagrees with the directory: another name, method, CRC.
    QByteArray localName{};
    int localMethod = -1;
    bool localCrcWrong = false;
};

inline void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline void put64(QByteArray &out, quint64 v)
{
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}

// Appends a zip64 end record for a directory of count records; where it lies.
inline quint64 zip64EndRecord(QByteArray &out, quint64 count, quint64 directorySize, quint64 directoryAt)
{
    const quint64 recordAt = quint64(out.size());
    out += "PK\x06\x06";
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directorySize);
    put64(out, directoryAt);
    return recordAt;
}

// The zip of the entries; with a zip64 end record when one entry is zip64.
inline QByteArray handZip(const QList<Written> &entries)
{
    QByteArray out, directory;
    bool anyZip64 = false;
    for (const Written &e : entries) {
        const QByteArray raw = e.stored ? e.data : deflated(e.data);
        const quint32 sum = crc(e.data);
        const quint16 method = e.stored ? 0 : 8;
        const quint16 flags = quint16((e.descriptor ? 0x08 : 0) | 0x800);
        const quint16 version = e.zip64 ? 45 : 20;
        anyZip64 = anyZip64 || e.zip64;
        const quint64 offset = quint64(out.size());
        const QByteArray localName = e.localName.isEmpty() ? e.name : e.localName;
        QByteArray localExtra;
        if (e.zip64) {
            put16(localExtra, 1);
            put16(localExtra, 16);
            put64(localExtra, e.descriptor ? 0 : quint64(e.data.size()));
            put64(localExtra, e.descriptor ? 0 : quint64(raw.size()));
        }
        out += "PK\x03\x04";
        put16(out, version);
        put16(out, flags);
        put16(out, e.localMethod >= 0 ? quint16(e.localMethod) : method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.localCrcWrong ? sum ^ 1 : (e.descriptor ? 0 : sum));
        put32(out, e.zip64 ? 0xFFFFFFFFu : (e.descriptor ? 0 : quint32(raw.size())));
        put32(out, e.zip64 ? 0xFFFFFFFFu : (e.descriptor ? 0 : quint32(e.data.size())));
        put16(out, quint16(localName.size()));
        put16(out, quint16(localExtra.size()));
        out += localName + localExtra + raw;
        if (e.descriptor) {
            out += "PK\x07\x08";
            put32(out, sum);
            if (e.zip64) {
                put64(out, quint64(raw.size()));
                put64(out, quint64(e.data.size()));
            } else {
                put32(out, quint32(raw.size()));
                put32(out, quint32(e.data.size()));
            }
        }
        QByteArray extra;
        if (e.zip64) {
            put16(extra, 1);
            put16(extra, 24);
            put64(extra, quint64(e.data.size()));
            put64(extra, quint64(raw.size()));
            put64(extra, offset);
        }
        directory += "PK\x01\x02";
        put16(directory, 0x0300 | version);
        put16(directory, version);
        put16(directory, flags);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, sum);
        put32(directory, e.zip64 ? 0xFFFFFFFFu : quint32(raw.size()));
        put32(directory, e.zip64 ? 0xFFFFFFFFu : quint32(e.data.size()));
        put16(directory, quint16(e.name.size()));
        put16(directory, quint16(extra.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0100644u << 16);
        put32(directory, e.zip64 ? 0xFFFFFFFFu : quint32(offset));
        directory += e.name + extra;
    }
    const quint64 directoryAt = quint64(out.size());
    out += directory;
    if (anyZip64) {
        const quint64 recordAt = zip64EndRecord(out, quint64(entries.size()), quint64(directory.size()), directoryAt);
        out += "PK\x06\x07";
        put32(out, 0);
        put64(out, recordAt);
        put32(out, 1);
    }
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, quint32(directoryAt));
    put16(out, 0);
    return out;
}

// The entry at place index of a zip as other writers mix them: data
// descriptors, zip64 extras and stored entries.
inline Written asOthersStore(const QByteArray &name, const QByteArray &data, int index)
{
    Written e{name, data};
    e.stored = index % 3 == 0;
    e.descriptor = index % 2 == 0;
    e.zip64 = index % 3 == 1;
    return e;
}

// The zip with its end record counting count entries (in both its fields).
inline QByteArray endRecordCounting(QByteArray zip, quint16 count)
{
    const qsizetype at = zip.lastIndexOf("PK\x05\x06");
    QByteArray two;
    put16(two, count);
    zip.replace(at + 8, 2, two);
    zip.replace(at + 10, 2, two);
    return zip;
}

} // namespace zipBytes
