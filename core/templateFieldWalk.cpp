/*
 * Collects an object's template fields depth first, descending into linked objects and growing the
 * display path and the request path one step at a time. The list `above` holds the ids on the
 * current path plus the excluded id. It is extended per branch, so sibling links do not see each
 * other's objects.
 */
#include "templateFieldWalk.h"

#include "Types.h"
#include "omObjLinkField.h"
#include "omObject.h"

namespace {

// Returns false once the cap is reached, which ends the whole walk.
bool walk(const omObject *object, const ObjectLookup &objectById, const QList<int> &above,
          const QString &displayPrefix, const QString &requestPrefix, TemplateFieldWalk &out)
{
    for (const auto &f : object->fields) {
        if (f->type == ftLabel)
            continue;
        const QString display = displayPrefix + QLatin1Char('.') + f->name;
        const QString step = QString::number(object->id) + QStringLiteral("|+") + QString::number(f->id);
        // The first step has no "|." before it. For example, object 3, field 2 gives "3|+2", and
        // field 1 of linked object 4 below it gives "3|+2|.4|+1".
        const QString request = requestPrefix.isEmpty() ? step : requestPrefix + QStringLiteral("|.") + step;
        if (f->type == ftObject) {
            omObject *source = objectById(static_cast<omObjLinkField *>(f.get())->sourceObjectId);
            if (!source || source->fields.isEmpty() || above.contains(source->id))
                continue;
            if (!walk(source, objectById, above + QList<int>{object->id}, display, request, out))
                return false;
            continue;
        }
        // The cap is checked before each append, so the list never exceeds maxTemplateFields, and
        // cut is set only when one more field was actually found.
        if (out.fields.size() >= maxTemplateFields) {
            out.cut = true;
            return false;
        }
        out.fields.append(TemplateField{display, request, f.get()});
    }
    return true;
}

} // namespace

TemplateFieldWalk walkTemplateFields(const omObject *object, const ObjectLookup &objectById,
                                     int excludeObjectId)
{
    TemplateFieldWalk out;
    if (object)
        walk(object, objectById, QList<int>{excludeObjectId}, object->name, QString(), out);
    return out;
}
