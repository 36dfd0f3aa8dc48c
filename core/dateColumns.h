#pragma once

#include "protocolText.h"

#include <QDate>
#include <QString>

// A date field stores its Julian day in "f<id>" and, beside it, the day of
// the month and the month in "f<id>_d" and "f<id>_m" (0 and 0 for no date,
// which is day 0, and for anything that is no day number).
struct DateColumns {
    int day = 0;
    int month = 0;

    static DateColumns of(const QString &julianDay)
    {
        bool ok = false;
        const int number = protocolInt(julianDay, &ok);
        const QDate date = ok && number != 0 ? QDate::fromJulianDay(number) : QDate();
        DateColumns parts;
        if (date.isValid()) {
            parts.day = date.day();
            parts.month = date.month();
        }
        return parts;
    }
};
