#include "BlankTemplateOutline.h"

#include "Translator.h"
#include "omField.h"
#include "omObject.h"
#include "Types.h"

#include <algorithm>

namespace {

QString ownPath(const omObject &object, int type)
{
    const QList<omField *> fields = object.fieldsOfType(type);
    return fields.isEmpty() ? QString() : object.name + QLatin1Char('.') + fields.first()->name;
}

}

BlankTemplateOutline BlankTemplateOutline::of(const omObject &object, const ObjectLookup &objectById,
                                              const QHash<QString, QString> &constants, const Translator &translator)
{
    BlankTemplateOutline outline;
    const TemplateFieldWalk walk = walkTemplateFields(&object, objectById, -1);
    outline.cut = walk.cut;
    for (const TemplateField &f : walk.fields) {
        const qsizetype dot = f.displayPath.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            outline.fields.append({f.displayPath.mid(dot + 1), f.displayPath});
    }

    outline.constants = constants.keys();
    std::sort(outline.constants.begin(), outline.constants.end());

    const auto tr = [&translator](const char *key) { return translator.translate(QString::fromLatin1(key)); };
    if (object.hasFieldType(ftNumber)) {
        outline.numberFunctions = {tr("Inwords"),          tr("Inwords").toLower(),  tr("InwordsW"),
                                   tr("inwordsW"),         tr("Groups"),             tr("SenJun"),
                                   tr("InwordsSeniorJun"), tr("inwordsSeniorJun"),   tr("InwordsSeniorJunior"),
                                   tr("inwordsSeniorJunior")};
        outline.numberArgument = ownPath(object, ftNumber);
    }
    if (object.hasFieldType(ftDate)) {
        // The five date parts are the same in every language.
        outline.dateFunctions = {tr("LongDate"),     QStringLiteral("Day"),  QStringLiteral("Month"),
                                 QStringLiteral("month"), QStringLiteral("MonthNumber"), QStringLiteral("Year")};
        outline.dateArgument = ownPath(object, ftDate);
    }
    outline.otherFunctions = !object.fields.isEmpty();
    if (object.hasFieldType(ftString)) {
        outline.lowerFunction = tr("Lower");
        outline.lowerArgument = ownPath(object, ftString);
    }
    return outline;
}
