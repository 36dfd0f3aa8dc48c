/*
 * Builds the outline a blank template lists for one object. Field tokens come from the template
 * field walk, and the constants' names are sorted. For each field type the object has, it adds the
 * translated function names, with the first field of that type as the example argument. The Word
 * template text calls the same static name lists directly, so both kinds list the same names.
 */
#include "BlankTemplateOutline.h"

#include "Translator.h"
#include "omField.h"
#include "omObject.h"
#include "Types.h"

#include <algorithm>

namespace {

// Gives the object's name joined to its first field of the given type, such as Client.Sum. Returns
// an empty string when the object has no field of that type.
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
        // A display path with no dot yields no entry; the label is everything after the first dot.
        const qsizetype dot = f.displayPath.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            outline.fields.append({f.displayPath.mid(dot + 1), f.displayPath});
    }

    outline.constants = constantNames(constants);

    if (object.hasFieldType(ftNumber)) {
        outline.numberFunctions = numberFunctionNames(&translator);
        outline.numberArgument = ownPath(object, ftNumber);
    }
    if (object.hasFieldType(ftDate)) {
        outline.dateFunctions = dateFunctionNames(&translator);
        outline.dateArgument = ownPath(object, ftDate);
    }
    // Set for a field of any type, unlike the three function sections, each of which needs a field
    // of its own type.
    outline.otherFunctions = !object.fields.isEmpty();
    if (object.hasFieldType(ftString)) {
        outline.lowerFunction = translate(&translator, "Lower");
        outline.lowerArgument = ownPath(object, ftString);
    }
    return outline;
}

QStringList BlankTemplateOutline::constantNames(const QHash<QString, QString> &constants)
{
    QStringList names = constants.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QList<uint> ua = a.toUcs4();
        const QList<uint> ub = b.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return names;
}

QStringList BlankTemplateOutline::numberFunctionNames(const Translator *translator)
{
    // The second entry lowercases the translated name, where the other pairs translate a
    // lower-case key of their own.
    const QString inwords = translate(translator, "Inwords");
    return {inwords,
            inwords.toLower(),
            translate(translator, "InwordsW"),
            translate(translator, "inwordsW"),
            translate(translator, "Groups"),
            translate(translator, "SenJun"),
            translate(translator, "InwordsSeniorJun"),
            translate(translator, "inwordsSeniorJun"),
            translate(translator, "InwordsSeniorJunior"),
            translate(translator, "inwordsSeniorJunior")};
}

QStringList BlankTemplateOutline::dateFunctionNames(const Translator *translator)
{
    // The five date parts are the same in every language.
    return {translate(translator, "LongDate"), QStringLiteral("Day"),         QStringLiteral("Month"),
            QStringLiteral("month"),           QStringLiteral("MonthNumber"), QStringLiteral("Year")};
}
