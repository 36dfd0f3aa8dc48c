#include "absolutePictureAddresses.h"
#include "htmlEscape.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCodec>
#include <QUrl>

#include <memory>

namespace {

// One address rewritten: the characters [start, end) of the page give way
// to text.
struct Edit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f')
        || c == QLatin1Char('\r');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A tag as the markup's tokenizer reads it, from the first letter of its
// name: the name in lower case, where it ends (after its ">"; -1 when the
// page ends first, and a browser then makes nothing of it), and its first
// src attribute (a later one of the same name counts for nothing).
struct Tag
{
    QString name;
    qsizetype end = -1;
    qsizetype srcStart = -1; // the value, without its quotes
    qsizetype srcEnd = -1;
    QChar srcQuote;          // '"', '\'', or none
};

Tag readTag(const QString &html, qsizetype i)
{
    Tag tag;
    const qsizetype n = html.size();
    const qsizetype nameStart = i;
    while (i < n && !isSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>'))
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    bool srcSeen = false;
    for (;;) {
        // Before an attribute: spaces, and a "/" that closes nothing here.
        while (i < n && (isSpace(html.at(i)) || html.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= n)
            return tag;
        if (html.at(i) == QLatin1Char('>')) {
            tag.end = i + 1;
            return tag;
        }
        // The name: its first character may be "=", the others end it.
        const qsizetype attributeStart = i++;
        while (i < n && !isSpace(html.at(i)) && html.at(i) != QLatin1Char('/') && html.at(i) != QLatin1Char('>')
               && html.at(i) != QLatin1Char('='))
            ++i;
        const bool isSrc = QStringView(html).mid(attributeStart, i - attributeStart).compare(QLatin1String("src"),
                                                                                              Qt::CaseInsensitive) == 0;
        while (i < n && isSpace(html.at(i)))
            ++i;
        qsizetype valueStart = -1, valueEnd = -1;
        QChar quote;
        if (i < n && html.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < n && isSpace(html.at(i)))
                ++i;
            if (i >= n)
                return tag;
            if (html.at(i) == QLatin1Char('"') || html.at(i) == QLatin1Char('\'')) {
                quote = html.at(i);
                const qsizetype close = html.indexOf(quote, i + 1);
                if (close < 0)
                    return tag;
                valueStart = i + 1;
                valueEnd = close;
                i = close + 1;
            } else if (html.at(i) != QLatin1Char('>')) {
                valueStart = i;
                while (i < n && !isSpace(html.at(i)) && html.at(i) != QLatin1Char('>'))
                    ++i;
                valueEnd = i;
            }
        }
        if (isSrc && !srcSeen) {
            srcSeen = true;
            tag.srcStart = valueStart;
            tag.srcEnd = valueEnd;
            tag.srcQuote = quote;
        }
    }
}

// "<" or "</" and name at at, followed by a space, "/" or ">", in any case.
bool tagNameAt(const QString &html, qsizetype at, QLatin1String opening, QLatin1String name)
{
    const qsizetype after = at + opening.size() + name.size();
    if (after >= html.size() || !QStringView(html).mid(at).startsWith(opening))
        return false;
    const QChar next = html.at(after);
    return QStringView(html).mid(at + opening.size(), name.size()).compare(name, Qt::CaseInsensitive) == 0
        && (isSpace(next) || next == QLatin1Char('/') || next == QLatin1Char('>'));
}

// Where the text of a raw text or RCDATA element (style, textarea, title,
// ...) ends: at its end tag, which nothing inside it hides.
qsizetype rawTextEnd(const QString &html, qsizetype from, QLatin1String name)
{
    for (qsizetype at = html.indexOf(QLatin1String("</"), from); at >= 0;
         at = html.indexOf(QLatin1String("</"), at + 1))
        if (tagNameAt(html, at, QLatin1String("</"), name))
            return at;
    return html.size();
}

// Where a script's text ends. Inside "<!--" a "<script" hides the next
// "</script" until "-->", as a browser reads a script.
qsizetype scriptEnd(const QString &html, qsizetype i)
{
    const QLatin1String script("script");
    enum { Data, Escaped, DoubleEscaped } state = Data;
    for (const qsizetype n = html.size(); i < n; ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('>') && state != Data && i >= 2 && html.at(i - 1) == QLatin1Char('-')
            && html.at(i - 2) == QLatin1Char('-')) {
            state = Data;
        } else if (c != QLatin1Char('<')) {
            continue;
        } else if (tagNameAt(html, i, QLatin1String("</"), script)) {
            if (state != DoubleEscaped)
                return i;
            state = Escaped;
            i += 7;
        } else if (state == Data && QStringView(html).mid(i).startsWith(QLatin1String("<!--"))) {
            state = Escaped;
            i += 3;
        } else if (state == Escaped && tagNameAt(html, i, QLatin1String("<"), script)) {
            state = DoubleEscaped;
            i += 6;
        }
    }
    return html.size();
}

// The index after the first of the ends at or after from; the page's end
// when there is none.
qsizetype after(const QString &html, qsizetype from, std::initializer_list<QLatin1String> ends)
{
    qsizetype best = -1;
    for (const QLatin1String end : ends) {
        const qsizetype at = html.indexOf(end, from);
        if (at >= 0 && (best < 0 || at + end.size() < best))
            best = at + end.size();
    }
    return best < 0 ? html.size() : best;
}

// The absolute address of a picture a src value names, quoted for the
// markup; empty when it stays as it is.
QString absoluteAddress(const QString &value, const QUrl &base)
{
    const QUrl address(htmlUnescape(value));
    if (!address.isValid() || !address.scheme().isEmpty() || address.path().isEmpty())
        return QString();
    const QFileInfo picture(QDir::cleanPath(base.resolved(address).toLocalFile()));
    if (picture.isSymLink() || !picture.isFile())
        return QString();
    return htmlEscape(QUrl::fromLocalFile(picture.absoluteFilePath()).toString(QUrl::FullyEncoded));
}

// The src addresses of the page's img elements to rewrite, in page order.
// The markup is read as a browser's tokenizer reads it: comments, CDATA,
// declarations, the text of script, style and the other raw text elements,
// and of textarea and title, hold no elements, and a ">" inside a quoted
// attribute value ends no tag.
QList<Edit> pictureEdits(const QString &html, const QString &pageFolder)
{
    QList<Edit> edits;
    const QUrl base = QUrl::fromLocalFile(QDir(pageFolder).absolutePath() + QLatin1Char('/'));
    const qsizetype n = html.size();
    const auto at = [&html](qsizetype i, const char *text) {
        return QStringView(html).mid(i).startsWith(QLatin1String(text));
    };
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0 && i + 1 < n) {
        const QChar next = html.at(i + 1);
        if (at(i, "<!--")) {
            // "<!-->" and "<!--->" are whole comments.
            if (at(i + 4, ">"))
                i += 5;
            else if (at(i + 4, "->"))
                i += 6;
            else
                i = after(html, i + 4, {QLatin1String("-->"), QLatin1String("--!>")});
        } else if (at(i, "<![CDATA[")) {
            i = after(html, i + 9, {QLatin1String("]]>")});
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?')
                   || (next == QLatin1Char('/') && i + 2 < n && !isAsciiLetter(html.at(i + 2)))) {
            // A declaration, or a bogus comment, to the next ">".
            i = after(html, i + 2, {QLatin1String(">")});
        } else if (next == QLatin1Char('/')) {
            const Tag end = readTag(html, i + 2);
            if (end.end < 0)
                break;
            i = end.end;
        } else if (isAsciiLetter(next)) {
            const Tag tag = readTag(html, i + 1);
            if (tag.end < 0)
                break;
            i = tag.end;
            if (tag.name == QLatin1String("img") && tag.srcStart >= 0) {
                const QString address = absoluteAddress(html.mid(tag.srcStart, tag.srcEnd - tag.srcStart), base);
                // Unquoted or in single quotes, the value takes double quotes.
                if (address.isEmpty())
                    continue;
                if (tag.srcQuote == QLatin1Char('"'))
                    edits.append({tag.srcStart, tag.srcEnd, address});
                else if (tag.srcQuote == QLatin1Char('\''))
                    edits.append({tag.srcStart - 1, tag.srcEnd + 1, QLatin1Char('"') + address + QLatin1Char('"')});
                else
                    edits.append({tag.srcStart, tag.srcEnd, QLatin1Char('"') + address + QLatin1Char('"')});
            } else if (tag.name == QLatin1String("script")) {
                i = scriptEnd(html, i);
            } else if (tag.name == QLatin1String("plaintext")) {
                break;
            } else {
                for (const char *raw : {"style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})
                    if (tag.name == QLatin1String(raw))
                        i = rawTextEnd(html, i, QLatin1String(raw));
            }
        } else {
            ++i; // a "<" of the text
        }
    }
    return edits;
}

} // namespace

QString absolutePictureAddresses(const QString &html, const QString &pageFolder, bool *changed)
{
    const QList<Edit> edits = pictureEdits(html, pageFolder);
    *changed = !edits.isEmpty();
    if (edits.isEmpty())
        return html;
    QString out;
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        out += QStringView(html).mid(copied, edit.start - copied);
        out += edit.text;
        copied = edit.end;
    }
    out += QStringView(html).mid(copied);
    return out;
}

QByteArray absolutePictureAddresses(const QByteArray &page, QTextCodec *codec, const QString &pageFolder,
                                    bool *changed)
{
    *changed = false;
    const QString text = codec->toUnicode(page);
    const QList<Edit> edits = pictureEdits(text, pageFolder);
    if (edits.isEmpty())
        return page;
    // Only a page whose text encodes back to its own bytes (after a byte
    // order mark) is written anew piece by piece; the pieces between the
    // addresses then come out as they were.
    const std::unique_ptr<QTextEncoder> check(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const QByteArray again = check->fromUnicode(text);
    if (check->hasFailure() || !page.endsWith(again))
        return page;
    const std::unique_ptr<QTextEncoder> encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    const auto encode = [&encoder](QStringView piece) {
        return encoder->fromUnicode(piece.constData(), int(piece.size()));
    };
    QByteArray out = page.left(page.size() - again.size());
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        out += encode(QStringView(text).mid(copied, edit.start - copied));
        out += encode(edit.text);
        copied = edit.end;
    }
    out += encode(QStringView(text).mid(copied));
    *changed = true;
    return out;
}
