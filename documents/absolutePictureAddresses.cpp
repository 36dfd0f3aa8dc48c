#include "absolutePictureAddresses.h"
#include "htmlEscape.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

QString absolutePictureAddresses(const QString &html, const QString &pageFolder, bool *changed)
{
    *changed = false;
    // The src attribute of an img start tag, its value in double, single or
    // no quotes. The attributes before it are passed over whole, so that a
    // "src=" inside another attribute's value is no address.
    static const QRegularExpression image(
        QStringLiteral("<img\\b(?:(?:[\\s/]+|(?<=[\"']))(?!src\\s*=)[^\\s\"'>/=]+"
                       "(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>\"']+))?)*"
                       "(?:[\\s/]+|(?<=[\"']))src\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QUrl base = QUrl::fromLocalFile(QDir(pageFolder).absolutePath() + QLatin1Char('/'));
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator it = image.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        int group = 1;
        while (group < 3 && m.capturedStart(group) < 0)
            ++group;
        const QUrl address(htmlUnescape(m.captured(group)));
        if (!address.isValid() || !address.scheme().isEmpty() || address.path().isEmpty())
            continue;
        const QFileInfo picture(QDir::cleanPath(base.resolved(address).toLocalFile()));
        if (picture.isSymLink() || !picture.isFile())
            continue;
        // Unquoted or in single quotes, the value takes double quotes.
        const qsizetype quote = group == 2 ? 1 : 0;
        out += QStringView(html).mid(copied, m.capturedStart(group) - quote - copied);
        const QString absolute =
            htmlEscape(QUrl::fromLocalFile(picture.absoluteFilePath()).toString(QUrl::FullyEncoded));
        out += group == 1 ? absolute : QLatin1Char('"') + absolute + QLatin1Char('"');
        copied = m.capturedEnd(group) + quote;
        *changed = true;
    }
    if (!*changed)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}
