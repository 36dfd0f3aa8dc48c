#include "TemplateValueFormat.h"

QString formatTemplateValue(const QString &raw, const omField *field, const QLocale &locale,
                            const QString &dateFormat)
{
    Q_UNUSED(field);
    Q_UNUSED(locale);
    Q_UNUSED(dateFormat);
    return raw;
}

QString templateValueFor(const QString &raw, const omField *field, const QString &suffix,
                         const QLocale &locale, const QString &dateFormat)
{
    Q_UNUSED(suffix);
    return formatTemplateValue(raw, field, locale, dateFormat);
}
