#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// How much a fill reads of what others made: an office package's parts
// that are parsed, each and together, and a file read whole (a text file
// put into a document, a picture, an HTML template). Parsing costs many
// times the bytes read, so anything beyond is refused rather than tried.
// Tests lower the bounds.
class PackageLimits
{
public:
    qint64 partBytes = qint64(64) << 20;
    qint64 totalBytes = qint64(256) << 20;
    qint64 fileBytes = qint64(64) << 20;
    // Entries a package may have (real documents hold tens to hundreds, a
    // large workbook a few thousand), counted before any is read.
    int entries = 10000;
    // A part inflating to more than bombRatio times its compressed size,
    // once past ratioStart bytes, is a bomb: markup inflates 3 to 20 times,
    // a real workbook of long strings some 120 times, one byte repeated
    // about 1,030 times. Once the parts read pass partBytes together, more
    // than inflateRatio times is one too: a single large real part may
    // inflate that much, a package whose parts all do is a bomb spread out.
    qint64 bombRatio = 500;
    qint64 inflateRatio = 100;
    qint64 ratioStart = qint64(1) << 20;
    // Levels of elements a parsed part may nest (real documents nest tens):
    // a walk's cost grows with the depth as well as with the size.
    int depth = 10000;
    // Runs and paragraphs the parts of a word-processing document may hold
    // together: each costs its parsed elements and what a fill keeps of it,
    // some 400 bytes, however small its markup; and elements and attributes,
    // some 200 bytes each (a run of formatting holds ten). The densest real
    // documents hold some thousands of runs and 50,000 elements and
    // attributes.
    qint64 runs = 250000;
    qint64 nodes = 750000;
    // Places a workbook's tokens take in the index a fill keeps of them: a
    // token counts once in every cell whose text holds it, so one shared
    // string of many tokens in many cells costs their product, which its
    // bytes do not show.
    qint64 tokenPlaces = qint64(1) << 23;

    static const PackageLimits &current();
    static void set(const PackageLimits &limits);
    static void reset();

    // A file read whole, at most fileBytes of it: a larger one is not read
    // past the bound. Only a regular file is read (openRegular).
    enum Read { Read_Ok, Read_Unreadable, Read_TooLarge };
    static Read readFile(const QString &path, QByteArray *bytes);
    // The same for a file opened (by openRegular) and a bound of its own.
    static Read readOpened(QFile &file, qint64 bound, QByteArray *bytes);
    // Opens path for reading only when it is a regular file (or a link to
    // one): a FIFO would block the open and its reads until something
    // writes, a device might never end. False, and nothing opened, else.
    static bool openRegular(QFile &file, const QString &path);
};
