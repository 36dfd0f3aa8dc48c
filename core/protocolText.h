#pragma once

#include <QByteArray>
#include <QString>

// Reading the request protocol's text.

// A whole number as the protocol writes it (base 10); `ok` tells whether it
// was one. Whatever goes into SQL is this integer, never the text it came from.
inline int protocolInt(const QString &text, bool *ok = nullptr)
{
    return text.toInt(ok, 10);
}

// A payload as text: UTF-8 up to its first NUL byte.
inline QString requestText(const QByteArray &payload)
{
    const int nul = int(payload.indexOf('\0'));
    return QString::fromUtf8(nul < 0 ? payload : payload.left(nul));
}

namespace cmn {
// The box text of a request that does not follow the protocol.
inline QString wrongRequestFormat()
{
    return QStringLiteral("Wrong request format");
}
}
