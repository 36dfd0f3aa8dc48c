/*
 * Describes a switch field whose choices are a list of variants. The field loads from and
 * serializes to a structure element's attributes, and it can take part in the filter with an
 * initial filter value.
 */
#include "omRadioField.h"
#include "Types.h"
#include "StructureElement.h"

omRadioField::omRadioField(int id, const QString &name, bool inList, int tab)
    : omField(id, name, inList, tab)
{
    type = ftSwitch;
}

void omRadioField::load(const StructureElement &e)
{
    // Empty pieces are dropped, so "a;;b;" gives the two variants "a" and "b" and serializes back
    // as "a;b".
    variants = e.attribute("var").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    inFilter = e.hasAttribute("f");
    if (inFilter)
        filterInitial = e.attribute("ini");
}

QString omRadioField::serialize()
{
    QString s = serializeStart() + attribute("var", variants.join(QLatin1Char(';')));
    if (inList)
        s += QLatin1String(" l=\"1\"");
    if (inFilter)
        s += QLatin1String(" f=\"1\"") + attribute("ini", filterInitial);
    return s + QLatin1String("/>");
}
