#include "htmlEscape.h"

QString htmlEscape(const QString &text)
{
    return text;
}
