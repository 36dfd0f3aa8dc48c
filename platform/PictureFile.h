#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <utility>

// A picture a template names, as both office layers put it in a document:
// read once and within the bound, of a kind such a document holds (PNG,
// JPEG or GIF, known by its content, not by its name), with its size in
// pixels and the resolution it states (96 dots per inch when none). All of
// it is learnt from the file's structure: its pixels are never decoded, so
// a picture too large to decode is told apart as cheaply as any other.
class PictureFile
{
public:
    // The most pixels a side of a placed picture may have.
    static constexpr int maxSide = 20000;

    // While one stands (on its thread), read() reads each file once and
    // gives what it read again: the tokens of a fill and the layer placing
    // their pictures share one read of each picture, and place the picture
    // that was checked.
    class ReadOnce;

    // False when the file cannot be read, is larger than a fill reads, is
    // no picture of those kinds, holds no image data, or states more than
    // maxSide pixels a side.
    bool read(const QString &path);
    // The same of bytes already read.
    bool parse(const QByteArray &bytes);

    // Its own size in EMU (pixels over its resolution), each side at least
    // 1, made smaller to fit in maxWidth x maxHeight keeping its
    // proportions.
    void extent(qint64 maxWidth, qint64 maxHeight, qint64 *width, qint64 *height) const;

    QByteArray data;
    QString format; // "png", "jpeg" or "gif": the part's extension and image/<format>
    QSize pixels;
    QSize dotsPerMetre;
};

class PictureFile::ReadOnce
{
public:
    ReadOnce();
    ~ReadOnce();
    ReadOnce(const ReadOnce &) = delete;
    ReadOnce &operator=(const ReadOnce &) = delete;

private:
    friend class PictureFile;
    QHash<QString, std::pair<bool, PictureFile>> m_read; // by absolute path
    ReadOnce *m_outer;
};
