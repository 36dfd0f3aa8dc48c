/*
 * Base behavior shared by the field kinds: the F element start with the common attributes, XML
 * escaping of attribute text, and width and long-text checks by type. load and serialize here only
 * log a warning, for a kind that does not override them.
 */
#include "omField.h"
#include "coreLog.h"
#include "omStringField.h"
#include "Types.h"
#include "StructureElement.h"
#include "XmlChars.h"

#include <QDebug>

omField::omField(int id, const QString &name, bool inList, int tab)
    : id(id), name(name), inList(inList), tab(tab)
{
}

omField::~omField() = default;

void omField::load(const StructureElement &)
{
    qCDebug(lcCore) << "WARNING! omField::load";
}

QString omField::serialize()
{
    qCDebug(lcCore) << "WARNING! omField::serialize";
    return QString();
}

bool omField::isWide() const
{
    return type == ftString || type == ftSwitch || type == ftObject;
}

bool omField::isLongText() const
{
    // The cast runs only after type is found to be ftString, and it relies on such a field being
    // an omStringField.
    return type == ftString && static_cast<const omStringField *>(this)->longText;
}

QString omField::serializeStart()
{
    // For example, a name a"b is kept and written as a''b.
    name.replace(QLatin1Char('"'), QLatin1String("''"));
    return QLatin1String("<F id=\"") + QString::number(id) + QLatin1String("\" t=\"") + QString::number(type)
        + QLatin1String("\" tab=\"") + QString::number(tab) + QLatin1String("\" n=\"") + xmlEscape(name)
        + QLatin1Char('"');
}

QString omField::xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A character XML cannot hold would leave the whole document unreadable
    // at the next start: it is left out.
    for (QChar c : XmlChars::storable(text)) {
        // For example, "a<b" & "c" becomes a&lt;b &amp; &quot;c&quot;.
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // A reader turns these into blanks inside an attribute unless they are references.
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default: out += c;
        }
    }
    return out;
}

QString omField::attribute(const char *name, const QString &value)
{
    // For example, attribute("ini", "x&y") gives ` ini="x&amp;y"`.
    return QLatin1Char(' ') + QLatin1String(name) + QLatin1String("=\"") + xmlEscape(value) + QLatin1Char('"');
}
