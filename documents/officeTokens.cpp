/*
 * Finds bracketed tokens in text and splits a replacement that is too long into a chain of pieces,
 * each piece ending in a tag that the next piece replaces. The tag comes from a generator held in
 * one function-local static, which tests can swap. When no generator is set, the tag is taken from
 * a new UUID.
 */
#include "officeTokens.h"

#include <QSet>
#include <QUuid>

namespace {

// One generator is shared by the whole program; it is built empty on first use.
std::function<QString()> &tagGenerator()
{
    static std::function<QString()> generator;
    return generator;
}

} // namespace

QStringList bracketTokens(const QString &text, QChar boundary)
{
    QStringList tokens;
    QSet<QString> seen;
    qsizetype pos = 0;
    // end caches the next boundary. It is only searched again once a "[" lies past it, and -1
    // turns off boundary checks for the rest of the text.
    qsizetype end = 0; // the next boundary from pos on; -1: none is left
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        // For example, with boundary '\r', "[a\rb]" gives no token: end = 2 lies before the close
        // at 5, so the search resumes at 3.
        if (!boundary.isNull() && end >= 0) {
            if (end <= open)
                end = text.indexOf(boundary, open + 1);
            if (end >= 0 && end < close) {
                // This "[" has no "]" in its paragraph: go on in the next.
                pos = end + 1;
                continue;
            }
        }
        // A "[" inside a token stays part of it: "[a[b]" gives the single token "[a[b]".
        const QString token = text.mid(open, close - open + 1);
        if (!seen.contains(token)) {
            seen.insert(token);
            tokens << token;
        }
        pos = close + 1;
    }
    return tokens;
}

QList<QPair<QString, QString>> replacementPieces(const QString &token, const QString &text, int maxLength,
                                                 const QString &tag, QString *tagToRemove)
{
    tagToRemove->clear();
    if (text.size() <= maxLength)
        return {{token, text}};
    QList<QPair<QString, QString>> calls;
    // Each piece leaves room for the tag. With maxLength 255 and a 12-character tag, 500
    // characters go in three calls of 243, 243 and 14 characters, the first replacing token and
    // the others the tag.
    const int piece = maxLength - int(tag.size());
    for (qsizetype pos = 0; pos < text.size(); pos += piece)
        calls.append({pos == 0 ? token : tag, text.mid(pos, piece) + tag});
    *tagToRemove = tag;
    return calls;
}

QString newContinuationTag()
{
    if (tagGenerator())
        return tagGenerator()();
    // The 12 characters after "{" are the first eight hex digits, a hyphen and three more hex
    // digits.
    return QUuid::createUuid().toString(QUuid::WithBraces).mid(1, 12);
}

void setContinuationTagGenerator(std::function<QString()> generator)
{
    // An empty function tests false in newContinuationTag, which then falls back to a UUID.
    tagGenerator() = std::move(generator);
}
