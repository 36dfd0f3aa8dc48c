/*
 * Describes a text field that reads its options from a structure element's attributes and writes
 * them back as one element. An attribute missing from the element leaves its member at the value
 * it already had. Serializing writes each option only when it is set.
 */
#include "omStringField.h"
#include "Types.h"
#include "StructureElement.h"

omStringField::omStringField(int id, const QString &name, bool inList, int tab)
    : omField(id, name, inList, tab)
{
    type = ftString;
}

void omStringField::load(const StructureElement &e)
{
    if (e.hasAttribute("def"))
        defaultValue = e.attribute("def");
    if (e.hasAttribute("long"))
        longText = e.attribute("long").toInt() != 0;
    if (e.hasAttribute("link"))
        hyperlink = e.attribute("link").toInt() != 0;
    // The filter flag is always reset from the element, unlike the three options above: only the
    // presence of "f" counts, not its value.
    inFilter = e.hasAttribute("f");
}

QString omStringField::serialize()
{
    QString s = serializeStart();
    if (inList)
        s += QLatin1String(" l=\"1\"");
    if (inFilter)
        s += QLatin1String(" f=\"1\"");
    if (!defaultValue.isEmpty())
        s += attribute("def", defaultValue);
    if (longText)
        s += QLatin1String(" long=\"1\"");
    if (hyperlink)
        s += QLatin1String(" link=\"1\"");
    return s + QLatin1String("/>");
}
