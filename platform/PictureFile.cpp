#include "PictureFile.h"

#include "PackageLimits.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// The physical size a PNG states (pHYs, in dots per metre), empty when none.
QSize pngDotsPerMetre(const QByteArray &data)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!data.startsWith(signature))
        return {};
    qsizetype pos = 8;
    auto be32 = [&data](qsizetype at) {
        return (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
               | (quint32(uchar(data[at + 2])) << 8) | quint32(uchar(data[at + 3]));
    };
    while (pos + 8 <= data.size()) {
        const quint32 length = be32(pos);
        const QByteArray type = data.mid(pos + 4, 4);
        if (type == "pHYs" && length >= 9 && pos + 8 + 9 <= data.size()) {
            if (uchar(data[pos + 8 + 8]) != 1)
                return {}; // no unit: an aspect ratio only
            return QSize(int(be32(pos + 8)), int(be32(pos + 12)));
        }
        if (type == "IDAT" || type == "IEND")
            break;
        pos += 12 + qsizetype(length);
    }
    return {};
}

} // namespace

bool PictureFile::read(const QString &path)
{
    if (PackageLimits::readFile(path, &data) != PackageLimits::Read_Ok)
        return false;
    // The bytes read are the ones looked at: the file is not opened again.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    pixels = reader.size();
    if (!pixels.isValid() || pixels.isEmpty())
        return false;
    format = QString::fromLatin1(reader.format()).toLower();
    if (format == QLatin1String("jpg"))
        format = QStringLiteral("jpeg");
    if (format != QLatin1String("png") && format != QLatin1String("jpeg") && format != QLatin1String("gif"))
        return false;
    if (format == QLatin1String("png")) {
        dotsPerMetre = pngDotsPerMetre(data);
    } else {
        const QImage probe = reader.read();
        if (probe.dotsPerMeterX() > 0 && probe.dotsPerMeterY() > 0)
            dotsPerMetre = QSize(probe.dotsPerMeterX(), probe.dotsPerMeterY());
    }
    if (dotsPerMetre.isEmpty())
        dotsPerMetre = QSize(3780, 3780);
    return true;
}
