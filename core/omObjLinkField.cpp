/*
 * Keeps a link field's linked object, its default and its filter start value as attributes of its
 * F element.
 */
#include "omObjLinkField.h"
#include "Types.h"
#include "StructureElement.h"

omObjLinkField::omObjLinkField(int id, const QString &name, bool inList, int tab)
    : omField(id, name, inList, tab)
{
    type = ftObject;
}

void omObjLinkField::load(const StructureElement &e)
{
    if (e.hasAttribute("oid"))
        sourceObjectId = e.attribute("oid").toInt();
    if (e.hasAttribute("def"))
        defaultValue = e.attribute("def");
    inFilter = e.hasAttribute("f");
    if (inFilter)
        filterInitial = e.attribute("ini");
}

QString omObjLinkField::serialize()
{
    QString s = serializeStart();
    if (inList)
        s += QLatin1String(" l=\"1\"");
    if (inFilter)
        s += QLatin1String(" f=\"1\"") + attribute("ini", filterInitial);
    // oid and def are written only when a linked object is set, so a default without one is not
    // stored.
    if (sourceObjectId != -1)
        s += QLatin1String(" oid=\"") + QString::number(sourceObjectId) + QLatin1Char('"') + attribute("def", defaultValue);
    return s + QLatin1String("/>");
}
