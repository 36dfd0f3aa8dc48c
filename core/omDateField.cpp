/*
 * Adds filter settings to the common field attributes. load reads them from the element, and
 * serialize writes them back after the common start.
 */
#include "omDateField.h"
#include "Types.h"
#include "StructureElement.h"

omDateField::omDateField(int id, const QString &name, bool inList, int tab)
    : omField(id, name, inList, tab)
{
    type = ftDate;
}

void omDateField::load(const StructureElement &e)
{
    inFilter = e.hasAttribute("f");
    if (e.hasAttribute("ini"))
        filterInitial = e.attribute("ini").toInt();
    if (e.hasAttribute("off"))
        filterOffset = e.attribute("off").toInt();
}

QString omDateField::serialize()
{
    QString s = serializeStart();
    if (inList)
        s += QLatin1String(" l=\"1\"");
    // ini is written whenever the field is in the filter; off only when nonzero, which load then
    // leaves at its default 0.
    if (inFilter) {
        s += QLatin1String(" f=\"1\" ini=\"") + QString::number(filterInitial) + QLatin1Char('"');
        if (filterOffset != 0)
            s += QLatin1String(" off=\"") + QString::number(filterOffset) + QLatin1Char('"');
    }
    return s + QLatin1String("/>");
}
