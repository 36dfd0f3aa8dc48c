#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

class QDate;

// How a CSV cell reads as a number or a date, the same for the import
// dialog and for the data core's link lookups. Numbers read in the user's
// locale, else with a point, never with group separators; dates in the
// display format, the year with four digits or two (1930 to 2029, as
// spreadsheets read them). The locale and the format are taken when the
// reader is made.
class csvCellReader
{
public:
    csvCellReader();

    const QString &dateFormat() const { return m_dateFormat; }
    // The user's locale, group separators refused.
    const QLocale &locale() const { return m_local; }
    // A number written with the user's group separator where the point
    // reading would take it for a decimal point ("1.234" in German). Never
    // so for a field of 3 decimals or more: its own exported numbers have
    // that very shape ("12.345").
    bool groupedLikePoint(QByteArrayView cell, int decimals) const;
    // The number in a cell for a field of `decimals`; false when it is
    // none (an empty cell is none), or grouped like a point.
    bool number(QByteArrayView cell, int decimals, double *value) const;
    // The date in a cell; invalid when there is none. `twoDigitYear`, when
    // given, tells whether the year was read from two digits: the century
    // is then the reader's guess, not the file's.
    QDate date(QByteArrayView cell, bool *twoDigitYear = nullptr) const;

private:
    // The marks of one reading of a number, in UTF-8.
    struct Marks {
        QByteArray decimal, minus, plus;
    };
    // Longer cells are read by longNumber; no date is this long either.
    static constexpr qsizetype longCell = 256;
    static bool longNumber(QByteArrayView cell, const Marks &marks, double *value);

    // The cell's text with a two-digit year made four digits, as the
    // display format writes it; empty when the cell is not in that form.
    QString withFullYear(const QString &text) const;

    QString m_dateFormat;
    QString m_shortYearFormat; // the display format with a two-digit year
    QLocale m_local;
    QLocale m_point;
    QLocale m_dates;
    bool m_pointGroups = false; // the user's group separator is a point
    bool m_asciiDigits = true;  // the user's locale writes digits 0 to 9
    Marks m_localMarks;
    Marks m_pointMarks;
};
