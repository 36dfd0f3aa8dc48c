/*
 * Reads a PNG, JPEG or GIF file within the file bound PackageLimits sets, and finds its size in
 * pixels and its resolution by walking the format's chunks, markers or blocks without decoding any
 * image data. read fetches the bytes and hands them to parse, which tries PNG, then JPEG, then
 * GIF, refuses sides outside 1..maxSide, and falls back to 3780 dots per metre when none is
 * stated. While a ReadOnce lives on the thread, read keeps each result under the cleaned absolute
 * path, so a file is read and parsed once. extent turns pixels and resolution into EMU fitted
 * inside a box.
 */
#include "PictureFile.h"

#include "PackageLimits.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The innermost live ReadOnce on this thread; each one keeps the one it replaced, so they stack.
// Null means read keeps nothing.
thread_local PictureFile::ReadOnce *readOnce = nullptr;

// A bounds-checked view of the file's bytes: reads past the end give 0 and
// mark the view as short.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data) : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    // Compared against size - n rather than as at + n, so a length near 4G taken from a chunk
    // header cannot overflow the sum.
    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at <= m_data.size() - n; }
    uint u8(qsizetype at) const { return has(at, 1) ? uchar(m_data[at]) : 0; }
    quint32 be16(qsizetype at) const { return (u8(at) << 8) | u8(at + 1); }
    quint32 le16(qsizetype at) const { return u8(at) | (u8(at + 1) << 8); }
    quint32 be32(qsizetype at) const { return (be16(at) << 16) | be16(at + 2); }
    quint32 u16(qsizetype at, bool little) const { return little ? le16(at) : be16(at); }
    quint32 u32(qsizetype at, bool little) const
    {
        return little ? (le16(at) | (le16(at + 2) << 16)) : be32(at);
    }
    bool startsWith(qsizetype at, const char *text, qsizetype n) const
    {
        return has(at, n) && m_data.mid(at, n) == QByteArray(text, n);
    }

private:
    const QByteArray &m_data;
};

int dotsPerMetre(double perUnit, double metresPerUnit)
{
    // For example, 72 per inch: 72 / 0.0254 = 2834.6, rounded to 2835. Zero for a value out of
    // range, which parse replaces with its default.
    const double dpm = std::round(perUnit / metresPerUnit);
    return dpm >= 1.0 && dpm <= 1e9 ? int(dpm) : 0;
}

// PNG: IHDR gives the size, pHYs the resolution; an IDAT with data must
// follow (an empty one may come first).
bool readPng(const Bytes &b, QSize *pixels, QSize *dpm)
{
    // IHDR must be the first chunk, its length at 8 and at least 13; width sits at 16 and height
    // at 20.
    if (!b.startsWith(0, "\x89PNG\r\n\x1a\n", 8) || !b.startsWith(12, "IHDR", 4) || b.be32(8) < 13)
        return false;
    *pixels = QSize(int(std::min<quint32>(b.be32(16), INT_MAX)), int(std::min<quint32>(b.be32(20), INT_MAX)));
    qsizetype pos = 8;
    while (b.has(pos, 12)) {
        const qint64 length = b.be32(pos);
        // The chunk's data and its 4-byte CRC must be there, which is also why the next chunk
        // starts 12 + length on.
        if (!b.has(pos + 8, length + 4))
            return false; // cut short
        // The unit byte follows the two 4-byte densities; 1 means per metre, and 0 (no unit) is
        // not taken.
        if (b.startsWith(pos + 4, "pHYs", 4) && length >= 9 && b.u8(pos + 16) == 1)
            *dpm = QSize(int(std::min<quint32>(b.be32(pos + 8), INT_MAX)),
                         int(std::min<quint32>(b.be32(pos + 12), INT_MAX)));
        if (b.startsWith(pos + 4, "IDAT", 4) && length > 0)
            return true;
        if (b.startsWith(pos + 4, "IEND", 4))
            return false;
        pos += 12 + length;
    }
    return false;
}

// GIF: the logical screen's size; an image descriptor must follow.
bool readGif(const Bytes &b, QSize *pixels)
{
    if (!b.startsWith(0, "GIF87a", 6) && !b.startsWith(0, "GIF89a", 6))
        return false;
    *pixels = QSize(int(b.le16(6)), int(b.le16(8)));
    // The 6-byte signature and 7-byte screen descriptor come first; a global colour table follows
    // when flag 0x80 is set, 3 × 2^(n+1) bytes, so n = 7 skips 768.
    qsizetype pos = 13;
    if (b.u8(10) & 0x80)
        pos += 3 * (qsizetype(2) << (b.u8(10) & 7));
    while (b.has(pos, 1)) {
        const uint block = b.u8(pos);
        if (block == 0x2C) { // image descriptor
            if (!b.has(pos, 10))
                return false;
            // A screen size of 0 × 0 falls back to the first image's own size, stored after its 4
            // bytes of position.
            if (pixels->isEmpty())
                *pixels = QSize(int(b.le16(pos + 5)), int(b.le16(pos + 7)));
            return true;
        }
        if (block != 0x21) // the trailer, or no GIF block at all
            return false;
        // An extension's sub-blocks each start with their length; the zero-length one ends it.
        pos += 2; // introducer and label, then sub-blocks up to an empty one
        while (b.has(pos, 1) && b.u8(pos) != 0)
            pos += 1 + b.u8(pos);
        ++pos;
    }
    return false;
}

// The resolution an EXIF block (TIFF header at tiff) states in IFD0.
QSize exifDotsPerMetre(const Bytes &b, qsizetype tiff, qsizetype end)
{
    const bool little = b.startsWith(tiff, "II", 2);
    if (!little && !b.startsWith(tiff, "MM", 2))
        return {};
    // Offsets in EXIF are counted from the TIFF header, not from the file.
    const qint64 ifd = tiff + qint64(b.u32(tiff + 4, little));
    if (ifd + 2 > end)
        return {};
    const uint entries = b.u16(ifd, little);
    double x = 0.0, y = 0.0;
    uint unit = 2;
    for (uint i = 0; i < entries; ++i) {
        const qint64 e = ifd + 2 + 12 * qint64(i);
        if (e + 12 > end)
            break;
        const uint tag = b.u16(e, little);
        // ResolutionUnit (2 inch, 3 centimetre); without the tag, inches are taken. X and Y
        // resolution must be RATIONAL (type 5) to be read.
        if (tag == 0x0128) {
            unit = b.u16(e + 8, little);
        } else if ((tag == 0x011A || tag == 0x011B) && b.u16(e + 2, little) == 5) {
            // The rational's numerator and denominator lie at an offset; one past the block's end
            // is skipped, a zero denominator gives no resolution.
            const qint64 at = tiff + qint64(b.u32(e + 8, little));
            if (at + 8 > end)
                continue;
            const quint32 den = b.u32(at + 4, little);
            const double value = den ? double(b.u32(at, little)) / den : 0.0;
            (tag == 0x011A ? x : y) = value;
        }
    }
    const double metres = unit == 3 ? 0.01 : unit == 2 ? 0.0254 : 0.0;
    if (metres == 0.0 || !(x > 0.0) || !(y > 0.0))
        return {};
    return QSize(dotsPerMetre(x, metres), dotsPerMetre(y, metres));
}

// JPEG: segments up to the start of scan; a frame header gives the size,
// JFIF or else EXIF the resolution.
bool readJpeg(const Bytes &b, QSize *pixels, QSize *dpm)
{
    if (b.u8(0) != 0xFF || b.u8(1) != 0xD8)
        return false;
    QSize jfif, exif;
    bool frame = false;
    qsizetype pos = 2;
    while (b.has(pos, 2)) {
        if (b.u8(pos) != 0xFF) { // stray bytes: on to the next marker
            ++pos;
            continue;
        }
        const uint marker = b.u8(pos + 1);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // FF 00 is a stuffed byte, no marker: stray too, as decoders take it.
        if (marker == 0x00) {
            pos += 2;
            continue;
        }
        // TEM and the restart markers have no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9)
            return false; // the end, no scan
        // The length counts its own two bytes but not the marker's, so the segment ends at pos + 2
        // + length.
        const qsizetype length = b.be16(pos + 2);
        const qsizetype body = pos + 4;
        if (length < 2 || !b.has(pos + 2, length))
            return false;
        // The scan is only accepted after a frame header; JFIF density wins over EXIF.
        if (marker == 0xDA) {
            if (!frame)
                return false;
            *dpm = !jfif.isEmpty() ? jfif : exif;
            return true;
        }
        // Start-of-frame markers, without C4 (Huffman tables), C8 and CC; only the first frame
        // sets the size, from height at body + 1 and width at body + 3.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && length >= 7 && !frame) {
            *pixels = QSize(int(b.be16(body + 3)), int(b.be16(body + 1)));
            frame = true;
        } else if (marker == 0xE0 && length >= 14 && b.startsWith(body, "JFIF\0", 5)) {
            // Units at offset 7 after the identifier and version: 1 per inch, 2 per centimetre; 0
            // states only an aspect ratio and is ignored.
            const uint unit = b.u8(body + 7);
            const double metres = unit == 1 ? 0.0254 : unit == 2 ? 0.01 : 0.0;
            if (metres > 0.0)
                jfif = QSize(dotsPerMetre(b.be16(body + 8), metres), dotsPerMetre(b.be16(body + 10), metres));
        } else if (marker == 0xE1 && length >= 16 && b.startsWith(body, "Exif\0\0", 6)) {
            // The EXIF walk is held to this segment's end.
            exif = exifDotsPerMetre(b, body + 6, pos + 2 + length);
        }
        pos += 2 + length;
    }
    return false;
}

} // namespace

// Must be destroyed in the reverse order of construction on the same thread, as scoped objects
// are, or readOnce points at a dead object.
PictureFile::ReadOnce::ReadOnce() : m_outer(readOnce)
{
    readOnce = this;
}

PictureFile::ReadOnce::~ReadOnce()
{
    readOnce = m_outer;
}

bool PictureFile::read(const QString &path)
{
    const QString key = readOnce ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : QString();
    if (readOnce) {
        const auto it = readOnce->m_read.constFind(key);
        if (it != readOnce->m_read.constEnd()) {
            *this = it->second;
            return it->first;
        }
    }
    QByteArray bytes;
    const bool ok = PackageLimits::readFile(path, &bytes) == PackageLimits::Read_Ok && parse(bytes);
    if (readOnce)
        readOnce->m_read.insert(key, {ok, *this});
    return ok;
}

bool PictureFile::parse(const QByteArray &bytes)
{
    // data is kept even when parsing fails.
    data = bytes;
    pixels = QSize();
    dotsPerMetre = QSize();
    const Bytes b(data);
    if (readPng(b, &pixels, &dotsPerMetre))
        format = QStringLiteral("png");
    else if (readJpeg(b, &pixels, &dotsPerMetre))
        format = QStringLiteral("jpeg");
    else if (readGif(b, &pixels))
        format = QStringLiteral("gif");
    else
        return false;
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > maxSide || pixels.height() > maxSide)
        return false;
    // 3780 per metre is 96 per inch.
    if (dotsPerMetre.width() < 1 || dotsPerMetre.height() < 1)
        dotsPerMetre = QSize(3780, 3780);
    return true;
}

// Example: 960 pixels at 3780 per metre give 960 × 36,000,000 / 3780 = 9,142,857 EMU; a box
// 4,571,428 wide scales both sides by 0.5, keeping the aspect ratio. Scale never exceeds 1, so a
// picture is never enlarged, and each side stays within 1..max.
void PictureFile::extent(qint64 maxWidth, qint64 maxHeight, qint64 *width, qint64 *height) const
{
    // At most 20,000 pixels at one dot per metre: 7.2e11 EMU, well inside 64 bits.
    double w = std::max(1.0, std::round(pixels.width() * 36000000.0 / std::max(1, dotsPerMetre.width())));
    double h = std::max(1.0, std::round(pixels.height() * 36000000.0 / std::max(1, dotsPerMetre.height())));
    const double scale = std::min({1.0, double(std::max<qint64>(1, maxWidth)) / w,
                                   double(std::max<qint64>(1, maxHeight)) / h});
    *width = std::max<qint64>(1, std::min<qint64>(std::max<qint64>(1, maxWidth), qint64(std::floor(w * scale))));
    *height = std::max<qint64>(1, std::min<qint64>(std::max<qint64>(1, maxHeight), qint64(std::floor(h * scale))));
}
