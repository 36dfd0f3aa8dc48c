#include "importRefusal.h"
#include "Translator.h"

#include <QStringList>

namespace {
// As much of a refused line as the box shows.
constexpr qsizetype shownBytes = 120;

// The line as the box shows it: the file's text, not read as markup, its
// start only when it is long, so that the box fits the screen; each mark
// escaped apart, to be joined again.
QStringList shownPieces(QByteArrayView line, char mark)
{
    qsizetype shown = line.size();
    if (shown > shownBytes) {
        shown = shownBytes;
        while (shown > 0 && (uchar(line[shown]) & 0xC0) == 0x80) // not inside a character
            --shown;
    }
    QString text = QString::fromUtf8(line.first(shown));
    if (shown < line.size())
        text += QChar(0x2026);
    QStringList pieces = text.split(QChar(QLatin1Char(mark)));
    for (QString &piece : pieces)
        piece = piece.toHtmlEscaped();
    return pieces;
}
}

QString importRefusal(const Translator *translator, int fileLine, QByteArrayView line, char mark, bool lineApart)
{
    auto translated = [translator](const QString &key) { return translate(translator, key); };
    // A NUL is shown by its name: the message box would end the text there.
    const QString markText = mark == '\0' ? QStringLiteral("NUL") : QString(QLatin1Char(mark));
    // The mark goes in as an argument: a table line cannot hold a bar.
    const QString head =
        mark == ';' ? translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1"))
                          .arg(fileLine)
                    : translated(QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>%1</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%2"))
                          .arg(markText, QString::number(fileLine));
    return head + translated(QStringLiteral(" - data will not be imported<br/>"))
           + (lineApart ? QLatin1String("<br/>") : QLatin1String())
           + shownPieces(line, mark).join(mark == ';' ? QStringLiteral(";") : QLatin1String("<b>") + markText + QLatin1String("</b>"));
}

QString lineBreakRefusal(const Translator *translator, int fileLine, int cellLine, QByteArrayView line)
{
    const QString key = QStringLiteral(
        "A quoted cell holding a line break begins in line %1: the import reads each line of the file as a record, so "
        "line %2 does not have the header's number of cells and the file is not imported. Remove the line breaks from "
        "the cells in the spreadsheet first, then save the file again.");
    return translate(translator, key).arg(QString::number(cellLine), QString::number(fileLine)) + QLatin1String("<br/><br/>")
           + shownPieces(line, ';').join(QLatin1Char(';'));
}
