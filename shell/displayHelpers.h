#pragma once

#include <QLocale>
#include <QString>

class EngineHost;
class omField;

// The column spec of a field of an object: "object|.field" for an own
// column; for a link field also "|," and the linked object's main field
// step. Empty when the linked object is missing or has no field.
QString columnSpec(EngineHost *host, int objectId, const omField *field);

// Whether the data core answers a cell for the field's column: false for a
// link whose linked object is missing or has no field (its spec is empty
// and the request leaves it out, so the caller shows an empty cell there).
bool hasAnsweredColumn(EngineHost *host, const omField *field);

// The default locale's short date format, always with a four-digit year.
QString dateFormat();

// The text a list cell or an exported cell shows for a stored value: an empty
// text for a zero number, no date (Julian day 0) or an unknown variant; a date
// in dateFormat(); a link as its linked object's main field would show it.
QString fieldText(EngineHost *host, const QString &value, const omField *field);

// The text the list, the detail area and the link combo boxes show for a
// stored value: that of fieldText, but a number, a field's own or a linked
// object's main field, in the default locale with the field's decimal places
// (fieldText keeps it as stored, as the export writes it).
QString displayText(EngineHost *host, const QString &value, const omField *field);

// A name as the person typed it, for a text that takes "&" as a keyboard
// mnemonic (buttons, tabs, menu entries): every "&" doubled so it shows.
QString shownAsTyped(const QString &name);

// displayText and fieldText for the many values of one field: the field's link chain, the
// locale and the date format are read once, when it is made, so that a list
// of many rows does not build them again for every cell it shows.
class CellFormat
{
public:
    CellFormat(EngineHost *host, const omField *field);
    // What displayText gives.
    QString text(const QString &value) const;
    // What fieldText gives.
    QString fieldText(const QString &value) const;
    // Whether fieldText gives every value back as it is (strings, and links
    // shown by a string), so that a caller may pass the stored bytes on.
    bool keepsFieldText() const;

private:
    const omField *m_field;
    const omField *m_shown;
    QLocale m_locale;
    QString m_dateFormat;
};
