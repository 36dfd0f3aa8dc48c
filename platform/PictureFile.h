#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// A picture a template names, as both office layers put it in a document:
// read once and within the bound, of a kind such a document holds (PNG,
// JPEG or GIF, known by its content, not by its name), with its size in
// pixels and the resolution it states (96 dots per inch when none). Its
// pixels are decoded only where the resolution has no other source.
class PictureFile
{
public:
    // False when the file cannot be read, is larger than a fill reads, or
    // is no picture of those kinds.
    bool read(const QString &path);

    QByteArray data;
    QString format; // "png", "jpeg" or "gif": the part's extension and image/<format>
    QSize pixels;
    QSize dotsPerMetre;
};
