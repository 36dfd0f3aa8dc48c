#pragma once

#include "templateFieldWalk.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Translator;
class omObject;

// What a blank template of an object lists, section by section: the tokens
// of the fields a fill fills (the same walk and cap as the fill), the
// constants, and one example call of each template function that applies.
// Each template kind writes it in its own syntax.
struct BlankTemplateOutline
{
    struct Entry
    {
        QString label; // the display path without the object's name: Client.Town.Title -> Town.Title
        QString path;  // the display path, the token without its brackets
    };

    QList<Entry> fields;         // walk order
    QStringList constants;       // names in code-point order, so a structure gives the same file every run
    QStringList numberFunctions; // translated names; empty when the object has no number field
    QString numberArgument;      // Client.Sum: the first number field
    QStringList dateFunctions;   // empty when the object has no date field
    QString dateArgument;
    bool otherFunctions = false; // the object has a field of any kind
    QString lowerFunction;       // translated "Lower"; empty when the object has no text field
    QString lowerArgument;       // the first text field
    bool cut = false;            // the walk stopped at maxTemplateFields

    static BlankTemplateOutline of(const omObject &object, const ObjectLookup &objectById,
                                   const QHash<QString, QString> &constants, const Translator &translator);

    // The pieces every kind of blank template lists alike; translator may be
    // null (the keys themselves).
    // The constants' names in code-point order (UTF-16 order would put
    // U+10000 and above before U+E000).
    static QStringList constantNames(const QHash<QString, QString> &constants);
    // The ten number functions, translated, the Inwords family first.
    static QStringList numberFunctionNames(const Translator *translator);
    // LongDate, translated, and the date parts.
    static QStringList dateFunctionNames(const Translator *translator);
};
