#pragma once

#include "protocolText.h"

#include <QByteArrayView>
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
        return ofDay(number, ok);
    }

    // The same for the UTF-8 of the number.
    static DateColumns of(QByteArrayView julianDay)
    {
        // Plain digits read alike as bytes; anything else as the text would.
        bool plain = !julianDay.isEmpty() && julianDay.size() < 10;
        for (qsizetype i = 0; plain && i < julianDay.size(); ++i)
            plain = julianDay[i] >= '0' && julianDay[i] <= '9';
        if (!plain)
            return of(QString::fromUtf8(julianDay));
        return ofDay(julianDay.toInt(), true);
    }

private:
    static DateColumns ofDay(int number, bool ok)
    {
        const QDate date = ok && number != 0 ? QDate::fromJulianDay(number) : QDate();
        DateColumns parts;
        if (date.isValid()) {
            parts.day = date.day();
            parts.month = date.month();
        }
        return parts;
    }
};
