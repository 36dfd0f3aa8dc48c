#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <vector>

// Reading the request protocol's text.

// A whole number as the protocol writes it (base 10); `ok` tells whether it
// was one. Whatever goes into SQL is this integer, never the text it came from.
inline int protocolInt(const QString &text, bool *ok = nullptr)
{
    return text.toInt(ok, 10);
}

// A payload's bytes up to its first NUL byte: where every request's text ends.
inline QByteArray requestBytes(const QByteArray &payload)
{
    const qsizetype nul = payload.indexOf('\0');
    return nul < 0 ? payload : payload.left(nul);
}

// A payload as text: UTF-8 up to its first NUL byte.
inline QString requestText(const QByteArray &payload)
{
    return QString::fromUtf8(requestBytes(payload));
}

// The pieces of a text split at a one-byte separator, empty pieces kept, as
// views of the text. Neither ";" nor "\n" stands inside a UTF-8 sequence, so
// splitting UTF-8 bytes at them splits the text.
inline void splitBytes(QByteArrayView text, char separator, std::vector<QByteArrayView> &pieces)
{
    pieces.clear();
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(separator, start);
        pieces.push_back(text.sliced(start, (end < 0 ? text.size() : end) - start));
        if (end < 0)
            return;
        start = end + 1;
    }
}

// Where `separator` next starts in `text`, from `from` on, or -1: the first
// occurrence, as QByteArrayView::indexOf finds it. It looks for the
// separator's last byte with memchr (";" of "|;" is rare in an answer, "|"
// is everywhere), which goes through an answer of megabytes many times
// faster than the general search does.
inline qsizetype separatorIndex(QByteArrayView text, QByteArrayView separator, qsizetype from = 0)
{
    const qsizetype n = separator.size();
    if (from < 0 || from > text.size())
        return -1;
    if (n == 0)
        return from;
    const char *base = text.data();
    const char *end = base + text.size();
    for (const char *p = base + from + n - 1; p < end;) {
        const void *hit = std::memchr(p, separator.back(), size_t(end - p));
        if (!hit)
            return -1;
        const char *last = static_cast<const char *>(hit);
        if (std::memcmp(last - (n - 1), separator.data(), size_t(n - 1)) == 0)
            return last - (n - 1) - base;
        p = last + 1;
    }
    return -1;
}

namespace cmn {
// The box text of a request that does not follow the protocol.
inline QString wrongRequestFormat()
{
    return QStringLiteral("Wrong request format");
}
}
