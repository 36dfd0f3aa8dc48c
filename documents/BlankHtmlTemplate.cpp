/*
 * Builds the HTML of a starter template from an outline: a table of field captions and tokens,
 * then paragraphs for constants, function examples and the lower-case function. body makes the
 * inner part, page wraps it in a fixed head and a heading naming the object, and encoded passes
 * the whole page to the filler's encoder. write stores the bytes through ReplacingFile.
 */
#include "BlankHtmlTemplate.h"

#include "BlankTemplateOutline.h"
#include "HtmlTemplateFill.h"
#include "ReplacingFile.h"
#include "Translator.h"
#include "htmlEscape.h"

#include <QStringList>

namespace {

// The token as the filler looks for it. A path holding HTML's own
// characters is written escaped, the form the filler also finds, so the
// page stays well-formed.
QString token(const QString &path)
{
    const QString plain = QLatin1Char('[') + path + QLatin1Char(']');
    static const QString special = QStringLiteral("&<>");
    // The escaped form is used only when one of the three characters occurs, so "[Client.Name]"
    // goes out as it is.
    for (const QChar c : plain)
        if (special.contains(c))
            return htmlEscape(plain);
    return plain;
}

QString heading(const Translator &translator, const char *key)
{
    return QStringLiteral("\n<p><b>") + htmlEscape(translator.translate(QString::fromLatin1(key)))
        + QStringLiteral("</b>:");
}

// "<br/>Name - Name([Object.Field])" per name: the caption stays in the
// filled page, the call becomes its result.
QString calls(const QStringList &names, const QString &argument)
{
    QString out;
    for (const QString &name : names)
        out += QStringLiteral("<br/>") + htmlEscape(name) + QStringLiteral(" - ") + name + QLatin1Char('(')
            + token(argument) + QLatin1Char(')');
    return out;
}

}

QString BlankHtmlTemplate::body(const BlankTemplateOutline &outline, const Translator &translator)
{
    QString rows;
    for (const BlankTemplateOutline::Entry &e : outline.fields)
        rows += QStringLiteral("\n<tr><td>") + htmlEscape(e.label) + QStringLiteral("</td><td>") + token(e.path)
            + QStringLiteral("</td></tr>");
    // The table is written even when the outline has no fields, followed by a line break before
    // the sections.
    QString body = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\">") + rows
        + QStringLiteral("</table>\n<br/>");

    if (!outline.constants.isEmpty()) {
        QStringList items;
        for (const QString &name : outline.constants)
            items << htmlEscape(name) + QStringLiteral(": ") + token(name);
        // The constants share one paragraph, separated by commas and ended by a full stop, as in
        // "Rate: [Rate], Tax: [Tax].".
        body += heading(translator, "Constants") + QStringLiteral("<br/>") + items.join(QStringLiteral(", "))
            + QStringLiteral(".</p>");
    }
    if (!outline.numberFunctions.isEmpty())
        body += heading(translator, "Functions for number") + calls(outline.numberFunctions, outline.numberArgument)
            + QStringLiteral("</p>");
    if (!outline.dateFunctions.isEmpty())
        body += heading(translator, "Functions for date") + calls(outline.dateFunctions, outline.dateArgument)
            + QStringLiteral("</p>");
    // otherFunctions alone decides whether the section appears. The lower-case call is added only
    // when its name is set, so the section may hold just its heading.
    if (outline.otherFunctions) {
        body += heading(translator, "Other functions") + QStringLiteral("<br/>");
        if (!outline.lowerFunction.isEmpty())
            body += outline.lowerFunction + QLatin1Char('(') + token(outline.lowerArgument) + QLatin1Char(')');
        body += QStringLiteral("</p>");
    }
    return body;
}

QString BlankHtmlTemplate::page(const QString &name, const QString &body, const QString &charset)
{
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + charset
            + QStringLiteral("\"/>"),
        QStringLiteral("<style type=\"text/css\">p, table {font: 11pt Tahoma;}td.top {border-top: 1px solid gray;}"
                       "td.left {border-left: 1px solid gray;}td.right {border-right: 1px solid gray;}"
                       "td.bottom {border-bottom: 1px solid gray;}</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<BODY>"),
        QStringLiteral("<h1>") + htmlEscape(name) + QStringLiteral("</h1>"),
        body,
        QStringLiteral("</BODY>"),
        QStringLiteral("</HTML>"),
    };
    // Lines are joined by bare newlines, and the body's own leading newlines start its rows and
    // headings on lines of their own.
    return lines.join(QLatin1Char('\n'));
}

QByteArray BlankHtmlTemplate::encoded(const QString &name, const BlankTemplateOutline &outline,
                                      const Translator &translator, const QString &encoding)
{
    // The page is encoded by the filler's own writer, which also makes the
    // declaration name the encoding really used.
    return encodeHtmlPage(page(name, body(outline, translator), QStringLiteral("utf-8")), encoding);
}

bool BlankHtmlTemplate::write(const QString &path, const QByteArray &bytes)
{
    return ReplacingFile::write(path, bytes);
}
