/*
 * A label has no attributes of its own: load reads nothing, and serialize writes only the common
 * start, closed.
 */
#include "omLabelField.h"
#include "Types.h"

omLabelField::omLabelField(int id, const QString &name, int tab)
    : omField(id, name, false, tab)
{
    type = ftLabel;
}

void omLabelField::load(const StructureElement &)
{
}

QString omLabelField::serialize()
{
    return serializeStart() + QLatin1String("/>");
}
