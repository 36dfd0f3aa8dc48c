#include "importRefusal.h"
#include "Translator.h"

#include <QStringList>

namespace {
// As much of a refused line as the box shows.
constexpr qsizetype shownBytes = 120;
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
    // The line is the file's text: shown as it stands, not read as markup,
    // its start only when it is long, so that the box fits the screen.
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
    return head + translated(QStringLiteral(" - data will not be imported<br/>"))
           + (lineApart ? QLatin1String("<br/>") : QLatin1String())
           + pieces.join(mark == ';' ? QStringLiteral(";") : QLatin1String("<b>") + markText + QLatin1String("</b>"));
}
