#pragma once

#include "templateFieldWalk.h"

#include <QHash>
#include <QList>
#include <QString>

class Translator;

// Everything a template filler needs to turn tokens into text: the walk's
// fields, their values, the constants and how dates and files are read.
struct TemplateContext
{
    QList<TemplateField> fields;      // the walk's fields: index = template field index
    QHash<QString, QString> values;   // "[" + display path + "]" -> value as the filler inserts it
    QHash<QString, QString> constants;// name -> value
    const Translator *translator = nullptr; // translated function names and Translator::language
    QString dateFormat;               // how field dates are written and date arguments read
    QString workDir;                  // the folder holding ".img" and ".txt" (the current directory)
    QString exportEncoding;           // HTML in and out; text( files not valid UTF-8
};
