/*
 * Holds the process-wide import bounds and checks a file's raw bytes against them before anything
 * is decoded. One function-local static is read by current and replaced by set and reset, so each
 * change applies to every later call. refusal encodes LF, CR and ";" with the codec to learn their
 * bytes and code-unit width, and swaps them for a UTF-16 or UTF-32 file in the other byte order.
 * It then runs a single scan that stops at the first line, cell or cell count past its bound and
 * turns that into a translated message.
 */
#include "csvImportLimits.h"
#include "Translator.h"

#include <QLocale>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

csvImportLimits &active()
{
    // Created on first use with the class's default bounds.
    static csvImportLimits limits;
    return limits;
}

enum Mark { Other, LineFeed, Return, Semicolon };

// Where a line is past a bound: the scan stops at the first one.
enum Past { Nothing, Line, Cell, Cells };

struct Scan {
    Past past = Nothing;
    // Stays 0 when nothing is past a bound.
    qint64 line = 0; // from 1
};

// One pass over the bytes, a code unit at a time: `markAt` tells what the
// unit at a position is.
template <typename MarkAt>
Scan scan(QByteArrayView bytes, qsizetype unit, const csvImportLimits &limits, MarkAt markAt)
{
    Scan found;
    // A line starts with one cell: two semicolons make three.
    qint64 line = 1, lineLength = 0, cellLength = 0, cells = 1;
    // Bytes that do not fill a whole code unit are ignored: 7 bytes in units of 2 scan 6.
    const qsizetype end = bytes.size() - bytes.size() % unit;
    for (qsizetype at = 0; at < end; at += unit) {
        switch (markAt(at)) {
        case Return:
            // CR LF counts as one break, and a lone CR ends a line too.
            if (at + unit < end && markAt(at + unit) == LineFeed)
                at += unit;
            Q_FALLTHROUGH();
        case LineFeed:
            ++line;
            lineLength = cellLength = 0;
            cells = 1;
            // Breaks skip the line-length sum below, so they never count toward a line's length.
            continue;
        case Semicolon:
            cellLength = 0;
            // With a bound of 10000, the 10000th semicolon makes 10001 cells and stops the scan.
            if (++cells > limits.cells)
                return {Cells, line};
            break;
        case Other:
            // Only other units grow a cell, and a semicolon resets it. In UTF-16 a cell of 524289
            // characters is 1048578 bytes, past the default megabyte.
            if ((cellLength += unit) > limits.cellBytes)
                return {Cell, line};
            break;
        }
        // Semicolons and other units both add to the line's length.
        if ((lineLength += unit) > limits.lineBytes)
            return {Line, line};
    }
    return found;
}

} // namespace

const csvImportLimits &csvImportLimits::current()
{
    return active();
}

void csvImportLimits::set(const csvImportLimits &limits)
{
    active() = limits;
}

void csvImportLimits::reset()
{
    active() = csvImportLimits();
}

QString csvImportLimits::sizeText(qint64 bytes, const Translator *translator)
{
    const QLocale locale;
    constexpr qint64 mb = qint64(1) << 20;
    // Only whole megabytes are named in MB: 512 << 20 gives "512 MB", while 1.5 MB is written in
    // bytes.
    if (bytes >= mb && bytes % mb == 0)
        return translate(translator, QStringLiteral("%1 MB")).arg(locale.toString(bytes / mb));
    return translate(translator, QStringLiteral("%1 bytes")).arg(locale.toString(bytes));
}

QString csvImportLimits::refusal(const QTextCodec *codec, QByteArrayView bytes, const Translator *translator)
{
    const csvImportLimits &limits = current();
    // The marks as the codec writes them: one byte in most encodings, a
    // code unit of two or four in UTF-16 and UTF-32.
    QByteArray lineFeed("\n"), carriageReturn("\r"), semicolon(";");
    // A null codec keeps the one-byte marks.
    if (codec) {
        std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
        const QByteArray lf = encoder->fromUnicode(QStringLiteral("\n"));
        const QByteArray cr = encoder->fromUnicode(QStringLiteral("\r"));
        const QByteArray sc = encoder->fromUnicode(QStringLiteral(";"));
        // The encoded marks are used only when all three have the same non-zero size; otherwise
        // the one-byte defaults stay.
        if (!lf.isEmpty() && cr.size() == lf.size() && sc.size() == lf.size()) {
            lineFeed = lf;
            carriageReturn = cr;
            semicolon = sc;
            // "UTF-16" and "UTF-32" read a file by its byte-order mark,
            // but write in the machine's order: a file in the other order
            // has its marks the other way round.
            const QByteArray mark = encoder->fromUnicode(QString(QChar(0xFEFF)));
            QByteArray swapped = mark;
            std::reverse(swapped.begin(), swapped.end());
            // The mark must be one code unit long and read differently reversed. On a
            // little-endian machine the UTF-16 mark is FF FE, so a file starting FE FF has its LF
            // as 00 0A.
            if (mark.size() == lf.size() && swapped != mark && bytes.startsWith(swapped)) {
                for (QByteArray *each : {&lineFeed, &carriageReturn, &semicolon})
                    std::reverse(each->begin(), each->end());
            }
        }
    }
    const char *data = bytes.data();
    Scan found;
    // One-byte marks compare a char at a time, while wider units are compared with memcmp over the
    // whole unit.
    if (lineFeed.size() == 1) {
        const char lf = lineFeed[0], cr = carriageReturn[0], sc = semicolon[0];
        found = scan(bytes, 1, limits, [=](qsizetype at) {
            const char c = data[at];
            return c == lf ? LineFeed : c == cr ? Return : c == sc ? Semicolon : Other;
        });
    } else {
        const qsizetype unit = lineFeed.size();
        // Captured by reference: the mark arrays outlive the scan call.
        found = scan(bytes, unit, limits, [&](qsizetype at) {
            const char *c = data + at;
            const size_t n = size_t(unit);
            return std::memcmp(c, lineFeed.constData(), n) == 0         ? LineFeed
                   : std::memcmp(c, carriageReturn.constData(), n) == 0 ? Return
                   : std::memcmp(c, semicolon.constData(), n) == 0      ? Semicolon
                                                                        : Other;
        });
    }
    const QString line = QString::number(found.line);
    switch (found.past) {
    case Nothing:
        return QString();
    case Line:
        return translate(translator, QStringLiteral("Line %1 is longer than %2, the most an import reads in a line: "
                                                           "the file is not imported."))
                   .arg(line, sizeText(limits.lineBytes, translator));
    case Cell:
        return translate(translator, QStringLiteral("A cell in line %1 is longer than %2, the most an import reads in a "
                                                           "cell: the file is not imported."))
                   .arg(line, sizeText(limits.cellBytes, translator));
    case Cells:
        return translate(translator, QStringLiteral("Line %1 has more than %2 cells, the most an import reads in a line: "
                                                           "the file is not imported."))
                   .arg(line, QLocale().toString(limits.cells));
    }
    return QString();
}

QString csvImportLimits::fileRefusal(const QString &path, const Translator *translator)
{
    // The path is escaped because the box is rich text.
    return translate(translator, QStringLiteral("The file %1 is larger than %2, the most an import reads."))
        .arg(path.toHtmlEscaped(), sizeText(current().fileBytes, translator));
}
