/*
 * Turns one raw answer value into the text a template filler inserts. formatTemplateValue picks
 * the conversion by the field's type; date, switch and number fields are converted and every other
 * type passes through. With no field, the raw text comes back as is. templateValueFor applies it
 * first, then adapts line breaks, and escaping for HTML, to the template kind that templateKindOf
 * finds for the suffix.
 */
#include "TemplateValueFormat.h"

#include "Types.h"
#include "htmlEscape.h"
#include "templateKind.h"
#include "omNumberField.h"
#include "omRadioField.h"

#include <QDate>

#include <cmath>

namespace {

QString numberText(const QString &raw, int decimals, const QLocale &locale)
{
    // Raw numbers always use the C locale; an empty value counts as 0, and text the C locale
    // cannot read also gives 0.
    const double value = raw.isEmpty() ? 0.0 : QLocale::c().toDouble(raw);
    QString text = locale.toString(value, 'f', decimals);
    // A value that rounds to zero keeps no sign: "-0.4" with no decimals is "0".
    bool allZero = true;
    for (const QChar c : text) {
        if (c.isDigit() && c.digitValue() != 0) {
            allZero = false;
            break;
        }
    }
    if (allZero)
        text = locale.toString(std::fabs(value), 'f', decimals);
    const QString group = locale.groupSeparator();
    // Fixed notation from QLocale inserts group separators by default, so they are stripped:
    // "1,234.50" becomes "1234.50" in an English locale.
    if (!group.isEmpty())
        text.remove(group);
    return text;
}

}

QString formatTemplateValue(const QString &raw, const omField *field, const QLocale &locale,
                            const QString &dateFormat)
{
    if (!field)
        return raw;
    switch (field->type) {
    case ftDate: {
        bool ok = false;
        // The raw value is a Julian day number; text that does not parse, or day 0, gives an empty
        // string, never a date.
        const qint64 day = raw.trimmed().toLongLong(&ok);
        if (!ok || day == 0)
            return QString();
        // Written with the toolkit's own month names, the way date arguments
        // of the template functions are read back.
        return QDate::fromJulianDay(day).toString(dateFormat);
    }
    case ftSwitch: {
        bool ok = false;
        const int index = raw.toInt(&ok);
        const QStringList &variants = static_cast<const omRadioField *>(field)->variants;
        // A non-numeric or out-of-range index keeps the raw text, so a bad index shows as its
        // number.
        return ok && index >= 0 && index < variants.size() ? variants.at(index) : raw;
    }
    case ftNumber:
        return numberText(raw, qMax(0, static_cast<const omNumberField *>(field)->decimals), locale);
    default:
        return raw;
    }
}

QString templateValueFor(const QString &raw, const omField *field, const QString &suffix,
                         const QLocale &locale, const QString &dateFormat)
{
    QString value = formatTemplateValue(raw, field, locale, dateFormat);
    switch (templateKindOf(suffix)) {
    case TemplateKind::Html:
        // Escaping comes before the line-break replacement so the inserted "<br/>" tags are not
        // escaped themselves.
        value = htmlEscape(value);
        value.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        break;
    case TemplateKind::Word:
        value.replace(QLatin1Char('\n'), QChar(11));
        break;
    default:
        break;
    }
    return value;
}
