/*
 * Maps a suffix without its dot to a filler kind, lower-casing it first so that "DOCX" counts as
 * Word.
 */
#include "templateKind.h"

TemplateKind templateKindOf(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("html"))
        return TemplateKind::Html;
    if (s == QLatin1String("doc") || s == QLatin1String("docx"))
        return TemplateKind::Word;
    if (s == QLatin1String("xls") || s == QLatin1String("xlsx"))
        return TemplateKind::Excel;
    return TemplateKind::None;
}
