/*
 * Lookups over an object's field list, writing its O element with the FF list of fields, and
 * reading it back. serialize writes each field through its own kind's serialize. load makes each
 * field from its t attribute through createField, then lets the field read its own attributes. The
 * first field in the list is the main field.
 */
#include "omObject.h"
#include "coreLog.h"
#include "Types.h"
#include "cmn.h"
#include "StructureElement.h"

#include <QDebug>
#include <QStringList>

// -1 for the id or the next field id means not given, and it becomes 1.
omObject::omObject(int id, const QString &name, int nextFieldId)
    : id(id == -1 ? 1 : id), name(name), nextFieldId(nextFieldId == -1 ? 1 : nextFieldId)
{
}

int omObject::mainFieldId() const
{
    // An object without fields has no main field and gives -1.
    return fields.isEmpty() ? -1 : fields.first()->id;
}

int omObject::fieldCount(bool withLabels) const
{
    // Without labels, the count covers every field whose type is not ftLabel.
    if (withLabels)
        return fields.size();
    int n = 0;
    for (const auto &f : fields)
        if (f->type != ftLabel)
            ++n;
    return n;
}

bool omObject::hasFieldType(int type) const
{
    for (const auto &f : fields)
        if (f->type == type)
            return true;
    return false;
}

omField *omObject::fieldById(const omObject *object, int id)
{
    if (!object)
        return nullptr;
    for (const auto &f : object->fields)
        if (f->id == id)
            return f.get();
    return nullptr;
}

omField *omObject::fieldByName(const omObject *object, const QString &name)
{
    if (!object)
        return nullptr;
    // A linear scan where the first match wins, so with duplicate names the earlier field is
    // returned.
    for (const auto &f : object->fields)
        if (f->name == name)
            return f.get();
    return nullptr;
}

QList<omField *> omObject::fieldsOfType(int type) const
{
    QList<omField *> out;
    for (const auto &f : fields)
        if (f->type == type)
            out.append(f.get());
    return out;
}

QString omObject::serialize()
{
    QStringList tabs;
    // Tabs are written as "id:name" pairs joined by ";", in the order of detailTabs.ordered(); for
    // example, tab 0 "Main" and tab 2 "Notes" give t_d="0:Main;2:Notes", which load splits back.
    for (int tabId : detailTabs.ordered())
        tabs << QString::number(tabId) + QLatin1Char(':') + detailTabs.value(tabId);
    QString s = QLatin1String("<O id=\"") + QString::number(id) + QLatin1String("\" n=\"") + omField::xmlEscape(name)
        + QLatin1String("\" s=\"") + QLatin1Char(sortAscending ? '1' : '0') + QLatin1String("\" ieb=\"")
        + QLatin1Char(importExportButtons ? '1' : '0') + QLatin1String("\" ldr=\"") + omField::xmlEscape(listDetailRatio)
        + QLatin1String("\" lp=\"") + QLatin1Char(onLeftPanel ? '1' : '0') + QLatin1String("\" t_d=\"")
        + omField::xmlEscape(tabs.join(QLatin1Char(';'))) + QLatin1String("\"><FF nid=\"") + QString::number(nextFieldId)
        + QLatin1String("\">");
    for (int i = 0; i < fields.size(); ++i) {
        // The flag is set on the shared field itself, so every copy of the object sees it.
        if (i == 0)
            fields.at(i)->inList = true; // the main field is always a list column
        s += fields.at(i)->serialize();
    }
    return s + QLatin1String("</FF></O>");
}

// What counts as dropped: an O that has content but no FF, an FF without
// "nid", an F without "t" or "id", and an F of a kind we do not know. An O
// with no child element at all is an object without fields, which nothing
// we write would lose; its next field id starts at 1 as it would when new.
bool omObject::load(const StructureElement &e, const QString &defaultTabName)
{
    // An absent attribute keeps the current value, except the tabs, which are cleared and rebuilt.
    if (e.hasAttribute("id"))
        id = e.attribute("id").toInt();
    if (e.hasAttribute("n"))
        name = e.attribute("n");
    if (e.hasAttribute("s"))
        sortAscending = e.attribute("s").toInt() != 0;
    if (e.hasAttribute("ieb"))
        importExportButtons = e.attribute("ieb").toInt() != 0;
    if (e.hasAttribute("ldr"))
        listDetailRatio = e.attribute("ldr");
    if (e.hasAttribute("lp"))
        onLeftPanel = e.attribute("lp").toInt() != 0;
    // A piece that does not split into exactly two parts is skipped; with no tab left, a single
    // tab 0 named defaultTabName is inserted.
    detailTabs.clear();
    const QStringList pieces = e.attribute("t_d").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        detailTabs.insert(parts.at(0).toInt(), parts.at(1));
    }
    if (detailTabs.isEmpty())
        detailTabs.insert(0, defaultTabName);

    const StructureElement ff = e.firstChildElement("FF");
    if (ff.isNull()) {
        qCDebug(lcCore) << "No fields in object, parsing stopped";
        // Without FF, the load counts as complete only when the O has no child element at all.
        return e.firstChildElement().isNull();
    }
    if (!ff.hasAttribute("nid")) {
        qCDebug(lcCore) << "Nid not found, parsing stopped";
        return false;
    }
    // nid is taken as written; an absent one returns false before any field is read.
    nextFieldId = ff.attribute("nid").toInt();
    bool complete = true;
    // Fields are appended to whatever the list already holds. A missing type skips the field and
    // marks the load incomplete, while a missing id returns false at once and keeps the fields
    // read so far.
    for (StructureElement f = ff.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        if (!f.hasAttribute("t")) {
            qCDebug(lcCore) << "field type not found, skip and continue";
            complete = false;
            continue;
        }
        if (!f.hasAttribute("id")) {
            qCDebug(lcCore) << "field id not found, parsing stopped";
            return false;
        }
        // The presence of "l" alone sets inList, whatever its value; a null result from
        // createField skips the field and marks the load incomplete.
        omFieldPtr field(createField(f.attribute("t").toInt(), f.attribute("id").toInt(), f.attribute("n"),
                                     f.hasAttribute("l"), f.attribute("tab").toInt()));
        if (!field) {
            complete = false;
            continue;
        }
        // Each kind reads its own attributes after the constructor has taken the common ones.
        field->load(f);
        fields.append(field);
    }
    return complete;
}
