/*
 * Reads and writes a number field's decimals, autogenerate flag and default value. The default
 * goes through the C locale, so its stored text does not depend on the user's locale.
 */
#include "omNumberField.h"
#include "Types.h"
#include "StructureElement.h"

#include <QLocale>

omNumberField::omNumberField(int id, const QString &name, bool inList, int tab)
    : omField(id, name, inList, tab)
{
    type = ftNumber;
}

void omNumberField::load(const StructureElement &e)
{
    decimals = e.attribute("dec").toInt();
    // When aut is present, def is not read; an unreadable def gives 0.
    if (e.hasAttribute("aut")) {
        autogenerate = e.attribute("aut").toInt() != 0;
    } else if (e.hasAttribute("def")) {
        bool ok = false;
        const double v = QLocale::c().toDouble(e.attribute("def"), &ok);
        defaultValue = ok ? v : 0.0;
    }
}

QString omNumberField::serialize()
{
    QString s = serializeStart();
    if (inList)
        s += QLatin1String(" l=\"1\"");
    // Decimals take precedence: a field with nonzero decimals writes no aut.
    if (decimals != 0)
        s += QLatin1String(" dec=\"") + QString::number(decimals) + QLatin1Char('"');
    else if (autogenerate)
        s += QLatin1String(" aut=\"1\"");
    // The shortest text that reads back to the same number: six digits
    // would turn 1234567 into 1234570.
    if (!autogenerate && defaultValue != 0.0)
        s += QLatin1String(" def=\"") + QLocale::c().toString(defaultValue, 'g', QLocale::FloatingPointShortest)
            + QLatin1Char('"');
    return s + QLatin1String("/>");
}
