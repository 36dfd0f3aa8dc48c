#pragma once

#include <QString>

// The characters an XML 1.0 document can hold: tab, line feed, carriage
// return, U+0020 to U+FFFD but the surrogates, and the planes above as
// surrogate pairs. Any other (the other C0 controls, U+FFFE, U+FFFF, a
// surrogate without its partner) makes the document unreadable.
namespace XmlChars {

inline bool holds(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD && !QChar::isSurrogate(c));
}

// The text with each character XML cannot hold replaced by `with`, or left
// out where `with` is null; a surrogate pair stays as it is.
inline QString storable(const QString &text, QChar with = QChar())
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (holds(c)) {
            out += text.at(i);
        } else if (!with.isNull()) {
            out += with;
        }
    }
    return out;
}

}
