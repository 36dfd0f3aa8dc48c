#pragma once

#include <QLocale>
#include <QString>

class omField;

// One raw answer value as text by its field's kind: a date's Julian day ->
// date in dateFormat (0 -> ""), a switch index -> its variant text (else the
// number text), a C-locale number -> locale fixed notation with the field's
// decimals, group separators removed, never "-0"; strings unchanged.
QString formatTemplateValue(const QString &raw, const omField *field, const QLocale &locale,
                            const QString &dateFormat);
// The value as a filler of that template suffix inserts it: formatted, then
// for an HTML template escaped and "\n" -> "<br/>"; for a Word template
// "\n" -> "\v" (code 11); else unchanged (templateKindOf decides).
QString templateValueFor(const QString &raw, const omField *field, const QString &suffix,
                         const QLocale &locale, const QString &dateFormat);
