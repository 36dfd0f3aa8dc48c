#pragma once

#include "templateFieldWalk.h"

#include <QList>
#include <QMap>
#include <QString>

// The template data request of one export and the reading of its answer.
class TemplateRequest
{
public:
    // Object id, record id, the template's file name and one item per field
    // (index |, request path), in index order. A "|" in the file name would
    // split the request: the name only comes back in the answer, where
    // nothing reads it, so it travels with "|" replaced.
    static QString payload(int objectId, int recordId, const QString &templateFileName,
                           const QList<TemplateField> &fields);

    // The answer's values by template field index, for indexes below
    // issuedCount. Values stored before the separators were refused may hold
    // them: everything after the first "|;" is the item list, an item splits
    // at its first "|,", and a "|:" piece that does not start with an issued
    // index not yet seen belongs to the value before it.
    static QMap<int, QString> readAnswer(const QString &answer, int issuedCount);
};
