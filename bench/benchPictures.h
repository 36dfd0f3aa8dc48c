#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// A small picture of its own colour per number, at 96 dots per inch: the
// picture benchmarks give each token a file of its own.
inline bool writeBenchPicture(const QString &path, int n)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xFF000000u | quint32(n * 2654435761u >> 8))));
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image.save(path);
}
