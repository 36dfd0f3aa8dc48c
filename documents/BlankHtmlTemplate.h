#pragma once

#include <QByteArray>
#include <QString>

struct BlankTemplateOutline;
class Translator;

// The starter HTML template of an object: a table of its field tokens, the
// constants and one example call of each function, in the HTML template
// syntax (the call outside the brackets: Inwords([Client.Sum])). Names
// shown as text are escaped; the tokens are written so that the HTML
// filler finds them.
class BlankHtmlTemplate
{
public:
    // Everything between the title line and the closing body tag.
    static QString body(const BlankTemplateOutline &outline, const Translator &translator);
    // The whole page; its header declares charset.
    static QString page(const QString &name, const QString &body, const QString &charset);
    // The page as written in the export encoding (a name no codec knows
    // gives UTF-8), its header declaring the encoding it is written in.
    static QByteArray encoded(const QString &name, const BlankTemplateOutline &outline,
                              const Translator &translator, const QString &encoding);
    // Writes the bytes atomically, replacing whatever stands at the name (a
    // link there is not followed): a file that cannot be written leaves
    // nothing behind. False on failure.
    static bool write(const QString &path, const QByteArray &bytes);
};
