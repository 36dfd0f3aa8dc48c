#pragma once

#include <QString>
#include <Qt>

class Translator;
class omField;
class omObject;

// A new field of the kind for `type`, or null for a number that names no kind.
// A label ignores inList. The caller owns the field.
omField *createField(int type, int id, const QString &name, bool inList, int tab);

// Kinds the CSV import offers: string, number, date, switch and link.
bool isImportableType(int type);

// Alignment of a field's list column; a link field takes that of its linked
// object's main field (one level only).
Qt::Alignment fieldAlignment(const omField *field, const omObject *linkedObject);

namespace cmn {
// The text with each of \ / | : * ? < > " replaced by an underscore.
QString safeFileName(const QString &text);
// The translated name of a field kind; "?" for a number that names none.
QString fieldTypeName(Translator *translator, int type);
}
