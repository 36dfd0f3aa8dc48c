/*
 * Turns the field kind numbers of Types.h into field objects, import eligibility, list-column
 * alignment and translated names. A number that names no kind gets null, false, left alignment or
 * "?". safeFileName swaps characters one for one, so the length of the text is kept.
 */
#include "cmn.h"
#include "Translator.h"
#include "Types.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"

omField *createField(int type, int id, const QString &name, bool inList, int tab)
{
    switch (type) {
    case ftString: return new omStringField(id, name, inList, tab);
    case ftNumber: return new omNumberField(id, name, inList, tab);
    case ftDate: return new omDateField(id, name, inList, tab);
    case ftSwitch: return new omRadioField(id, name, inList, tab);
    case ftObject: return new omObjLinkField(id, name, inList, tab);
    case ftLabel: return new omLabelField(id, name, tab);
    default: return nullptr;
    }
}

bool isImportableType(int type)
{
    return type == ftString || type == ftNumber || type == ftDate || type == ftSwitch || type == ftObject;
}

Qt::Alignment fieldAlignment(const omField *field, const omObject *linkedObject)
{
    if (!field)
        return Qt::AlignLeft | Qt::AlignVCenter;
    switch (field->type) {
    case ftNumber: return Qt::AlignRight | Qt::AlignVCenter;
    case ftDate:
    case ftSwitch: return Qt::AlignCenter;
    case ftObject:
        // A linked object with no fields, or with no main field found, leaves the column
        // left-aligned. The main field is asked with no linked object, so a main field that is
        // itself a link also aligns left.
        if (linkedObject && !linkedObject->fields.isEmpty()) {
            if (const omField *main = linkedObject->fieldById(linkedObject->mainFieldId()))
                return fieldAlignment(main, nullptr);
        }
        return Qt::AlignLeft | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

namespace cmn {

QString safeFileName(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/|:*?<>\"");
    QString out = text;
    // Different names can give the same result: "a:b" and "a?b" both become "a_b".
    for (QChar &c : out)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    return out;
}

QString fieldTypeName(Translator *translator, int type)
{
    const char *key = nullptr;
    switch (type) {
    case ftString: key = "String"; break;
    case ftNumber: key = "Number"; break;
    case ftDate: key = "Date"; break;
    case ftSwitch: key = "Switch"; break;
    case ftObject: key = "Object"; break;
    case ftLabel: key = "Label"; break;
    default: return QStringLiteral("?");
    }
    // The English kind name is the key that translate() looks up.
    return translate(translator, QString::fromLatin1(key));
}

}
