/*
 * Converts between plain text and its HTML-escaped form. htmlEscape swaps each of the five special
 * characters for a fixed entity. htmlUnescape scans left to right: at each "&" it first tries a
 * small table of named and numeric spellings, then falls back to characterReference for any
 * decimal or hex reference. An "&" that starts neither is copied unchanged.
 */
#include "htmlEscape.h"

namespace {
// A numeric character reference at the start of text ("&#937;", "&#x3A9;"):
// its character, and its length in *size; null when there is none.
char32_t characterReference(QStringView text, qsizetype *size)
{
    // The shortest reference, such as "&#9;", has four characters: "&#", one digit and ";".
    if (text.size() < 4 || text.at(0) != QLatin1Char('&') || text.at(1) != QLatin1Char('#'))
        return 0;
    // Hex references have "&#x" (three characters) before the digits and decimal ones have "&#"
    // (two), so digits is also the index of the first digit.
    const bool hex = text.at(2) == QLatin1Char('x') || text.at(2) == QLatin1Char('X');
    const qsizetype digits = hex ? 3 : 2;
    qsizetype end = digits;
    // At most eight digit characters are scanned for the ";", which is enough for "&#x10FFFF;".
    while (end < text.size() && end - digits < 8 && text.at(end) != QLatin1Char(';'))
        ++end;
    // This rejects a reference with no digits, and one whose ";" is missing or lies beyond the
    // eight-character reach.
    if (end == digits || end >= text.size() || text.at(end) != QLatin1Char(';'))
        return 0;
    // Digits only: toUInt would take a sign or spaces as well.
    for (const QChar c : text.mid(digits, end - digits)) {
        const char16_t u = c.unicode();
        const bool digit = (u >= '0' && u <= '9') || (hex && ((u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')));
        if (!digit)
            return 0;
    }
    bool ok = false;
    const uint code = text.mid(digits, end - digits).toUInt(&ok, hex ? 16 : 10);
    // Zero, values above the Unicode range and surrogate code points are refused, so fromUcs4 only
    // ever gets one valid scalar value.
    if (!ok || code == 0 || code > 0x10FFFF || QChar::isSurrogate(code))
        return 0;
    *size = end + 1;
    return char32_t(code);
}

}

QString htmlUnescape(const QString &token)
{
    // Matched case-insensitively, so "&AMP;" and "&#X27;" are undone too.
    static const struct
    {
        const char *entity;
        char c;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'},   {"&gt;", '>'},   {"&quot;", '"'},
                    {"&#39;", '\''}, {"&apos;", '\''}, {"&#34;", '"'}, {"&#x27;", '\''}};
    QString out;
    out.reserve(token.size());
    for (qsizetype i = 0; i < token.size(); ++i) {
        if (token.at(i) == QLatin1Char('&')) {
            bool replaced = false;
            for (const auto &e : entities) {
                const QLatin1String entity(e.entity);
                // An entity is only matched where it starts at i; the first entry in table order
                // wins.
                if (QStringView(token).mid(i).startsWith(entity, Qt::CaseInsensitive)) {
                    out += QLatin1Char(e.c);
                    // This leaves i on the entity's last character, and the loop's ++i steps past
                    // it. For "&lt;", i moves 3 ahead.
                    i += entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
            qsizetype size = 0;
            if (!replaced) {
                // For "&#937;", size is 6 and i moves 5 ahead.
                if (const char32_t code = characterReference(QStringView(token).mid(i), &size)) {
                    out += QString::fromUcs4(&code, 1);
                    i += size - 1;
                    replaced = true;
                }
            }
            if (replaced)
                continue;
        }
        out += token.at(i);
    }
    return out;
}

QString htmlEscape(const QString &text)
{
    QString out;
    // An extra eighth is reserved for the longer entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}
