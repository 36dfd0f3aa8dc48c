#pragma once

#include <QString>

class QDate;
class TextFunc;

// What the HTML and the office fillers compute alike.

// The value with its first character lower-cased; empty stays empty.
QString lowerFirst(const QString &value);

// The date part functions with fixed names: "Day(" and "MonthNumber(" as two
// digits, "Month(" the month name, "month(" the same lower-cased, "Year(" the
// year. A null text for any other name.
QString datePartText(const QString &function, const QDate &date, const TextFunc &words);
