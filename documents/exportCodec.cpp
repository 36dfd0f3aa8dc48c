/*
 * Maps an export encoding name to its codec, with UTF-8 as the fallback.
 */
#include "exportCodec.h"

#include <QTextCodec>

QTextCodec *exportCodec(const QString &encoding)
{
    QTextCodec *codec = encoding.isEmpty() ? nullptr : QTextCodec::codecForName(encoding.toLatin1());
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}
