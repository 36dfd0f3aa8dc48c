#include "csvCellReader.h"
#include "twoDigitYears.h"
#include "displayHelpers.h"

#include <QDate>
#include <cstring>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The minus sign that every locale's reading takes besides its own.
const QByteArray minusSign = QByteArrayLiteral("\xE2\x88\x92");

}

csvCellReader::csvCellReader() : m_dateFormat(::dateFormat())
{
    m_local = QLocale();
    m_local.setNumberOptions(QLocale::RejectGroupSeparator);
    m_point = QLocale::c();
    m_point.setNumberOptions(QLocale::RejectGroupSeparator);
    m_dates = QLocale();
    // Where the group separator is a point, the point reading would take a
    // grouped number ("1.234") for a decimal one.
    m_pointGroups = m_local.groupSeparator() == QLatin1String(".") && m_local.decimalPoint() != QLatin1String(".");
    m_asciiDigits = m_local.zeroDigit() == QLatin1String("0");
    m_localMarks = {m_local.decimalPoint().toUtf8(), m_local.negativeSign().toUtf8(), m_local.positiveSign().toUtf8()};
    m_pointMarks = {QByteArrayLiteral("."), QByteArrayLiteral("-"), QByteArrayLiteral("+")};
    m_shortYearFormat = m_dateFormat;
    m_shortYearFormat.replace(QLatin1String("yyyy"), QLatin1String("yy"));
}

bool csvCellReader::groupedLikePoint(QByteArrayView cell, int decimals) const
{
    if (!m_pointGroups || decimals >= 3)
        return false;
    // As the locale reading sees it: spaces around, a sign before.
    cell = cell.trimmed();
    if (cell.startsWith('-') || cell.startsWith('+'))
        cell = cell.sliced(1);
    // 1 to 3 digits, not led by a zero, then one or more groups of a point
    // and 3 digits.
    qsizetype p = 0;
    while (p < cell.size() && isDigit(QLatin1Char(cell[p])))
        ++p;
    if (p == 0 || p > 3 || cell[0] == '0')
        return false;
    int groups = 0;
    for (; p < cell.size(); p += 4, ++groups) {
        if (cell[p] != '.' || p + 4 > cell.size())
            return false;
        for (qsizetype d = p + 1; d < p + 4; ++d)
            if (!isDigit(QLatin1Char(cell[d])))
                return false;
    }
    return groups > 0;
}

bool csvCellReader::longNumber(QByteArrayView cell, const Marks &marks, double *value)
{
    // The text in the C locale's form, then read as such: ASCII digits, the
    // marks of the reading, an exponent; anything else is no number.
    while (!cell.isEmpty() && isAsciiSpace(cell.front()))
        cell = cell.sliced(1);
    while (!cell.isEmpty() && isAsciiSpace(cell.back()))
        cell.chop(1);
    QByteArray plain(cell.size(), Qt::Uninitialized);
    char *out = plain.data();
    const char *at = cell.data();
    const char *const end = at + cell.size();
    // The mark of the reading that starts at `at`, if any.
    auto startsWith = [&](const QByteArray &mark) {
        return !mark.isEmpty() && end - at >= mark.size()
               && std::memcmp(at, mark.constData(), size_t(mark.size())) == 0;
    };
    while (at < end) {
        const char c = *at;
        if (c >= '0' && c <= '9') {
            *out++ = c;
            ++at;
        } else if (c == 'e' || c == 'E') {
            *out++ = 'e';
            ++at;
        } else if (startsWith(marks.decimal)) {
            *out++ = '.';
            at += marks.decimal.size();
        } else if (startsWith(marks.minus) || startsWith(minusSign)) {
            at += startsWith(marks.minus) ? marks.minus.size() : minusSign.size();
            *out++ = '-';
        } else if (startsWith(marks.plus)) {
            *out++ = '+';
            at += marks.plus.size();
        } else {
            return false;
        }
    }
    plain.truncate(out - plain.constData());
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (ok)
        *value = number;
    return ok;
}

bool csvCellReader::number(QByteArrayView cell, int decimals, double *value) const
{
    *value = 0;
    if (groupedLikePoint(cell, decimals))
        return false;
    // The locale's reading looks its marks up again for every character:
    // a long cell, never a number a person wrote, is read with the marks
    // taken once, in time linear in its length.
    if (cell.size() > longCell && m_asciiDigits)
        return longNumber(cell, m_localMarks, value) || longNumber(cell, m_pointMarks, value);
    const QString text = QString::fromUtf8(cell);
    bool ok = false;
    double number = m_local.toDouble(text, &ok);
    if (!ok)
        number = m_point.toDouble(text, &ok);
    if (ok)
        *value = number;
    return ok;
}

QString csvCellReader::withFullYear(const QString &text) const
{
    // Walks the format and the text together to the year's two digits:
    // read as a year of the 1900s first, 29 February 2000 would be lost.
    const QString &format = m_shortYearFormat;
    qsizetype t = 0;
    for (qsizetype f = 0; f < format.size();) {
        const QChar c = format.at(f);
        qsizetype run = 1;
        while (f + run < format.size() && format.at(f + run) == c)
            ++run;
        if (c == QLatin1Char('y')) {
            if (run != 2 || t + 2 > text.size() || !isDigit(text.at(t)) || !isDigit(text.at(t + 1))
                || (t + 2 < text.size() && isDigit(text.at(t + 2))))
                return QString();
            const int year = text.mid(t, 2).toInt();
            return text.left(t) + QString::number(fullYear(year)) + text.mid(t + 2);
        }
        if (c == QLatin1Char('d') || c == QLatin1Char('M')) {
            if (run > 2)
                return QString(); // a day or month by name: not a spreadsheet's short date
            qsizetype digits = 0;
            while (digits < 2 && t + digits < text.size() && isDigit(text.at(t + digits)))
                ++digits;
            if (digits == 0)
                return QString();
            t += digits;
        } else if (c == QLatin1Char('\'')) {
            return QString(); // quoted text in a short format: none of ours
        } else {
            for (qsizetype i = 0; i < run; ++i, ++t)
                if (t >= text.size() || text.at(t) != c)
                    return QString();
        }
        f += run;
    }
    return QString();
}

QDate csvCellReader::date(QByteArrayView cell, bool *twoDigitYear) const
{
    if (twoDigitYear)
        *twoDigitYear = false;
    // No date in any format is this long: the reading of one would only
    // walk the cell for nothing.
    if (cell.size() > longCell)
        return QDate();
    const QString text = QString::fromUtf8(cell);
    const QDate date = m_dates.toDate(text, m_dateFormat);
    if (date.isValid() || m_shortYearFormat == m_dateFormat)
        return date;
    const QString full = withFullYear(text);
    const QDate guessed = full.isEmpty() ? QDate() : m_dates.toDate(full, m_dateFormat);
    if (twoDigitYear)
        *twoDigitYear = guessed.isValid();
    return guessed;
}
