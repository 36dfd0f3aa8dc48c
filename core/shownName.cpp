/*
 * Rewrites each invisible or direction-changing character of a name as its code point in angle
 * brackets and keeps every other character as it is, so the text shown is the text stored.
 */
#include "shownName.h"

#include <QDir>

namespace {

bool hidden(char16_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString shownName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        if (!hidden(c.unicode())) {
            shown += c;
            continue;
        }
        // The code point is written as four hex digits, zero-padded, and then upper-cased: DEL
        // (0x7F) gives "<U+007F>".
        shown += QStringLiteral("<U+%1>").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

QString shownPath(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path));
}
