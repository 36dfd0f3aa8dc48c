/*
 * Text helpers shared by the fillers: one lower-cases a value's first character, and one turns a
 * date-part function name into the text for a date.
 */
#include "templateFunctions.h"

#include "TextFunc.h"

#include <QDate>

QString lowerFirst(const QString &value)
{
    if (value.isEmpty())
        return value;
    // Only the first UTF-16 unit is lower-cased.
    return value.left(1).toLower() + value.mid(1);
}

QString datePartText(const QString &function, const QDate &date, const TextFunc &words)
{
    if (function == QLatin1String("Day("))
        return date.toString(QStringLiteral("dd"));
    if (function == QLatin1String("MonthNumber("))
        return date.toString(QStringLiteral("MM"));
    if (function == QLatin1String("Month("))
        return words.monthName(date.month());
    // Names compare case-sensitively, so "month(" and "Month(" give different texts.
    if (function == QLatin1String("month("))
        return words.monthName(date.month()).toLower();
    if (function == QLatin1String("Year("))
        return QString::number(date.year());
    return QString();
}
