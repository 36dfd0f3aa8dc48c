#pragma once

#include <QString>

class QCalendarWidget;
class QDateEdit;
class QDoubleSpinBox;
class QGridLayout;
class QLayout;
class QWidget;
class Translator;
class nullDateEdit;
class omField;

// What the detail area and the record editor share in making and finding
// the control of a field.
class fieldControls
{
public:
    // A number control without buttons over the whole finite double range,
    // right-aligned, with the field's decimals.
    static QDoubleSpinBox *numberSpin(const QString &name, int decimals);
    // A date control showing dates as the list does, with a four-digit year.
    static nullDateEdit *dateEdit(const QString &name);
    // Gives the date control its calendar popup: weeks from Monday, a grid,
    // and the month and day names of the interface language.
    // The calendar is made the first time the control takes a click or a key.
    static void calendarPopup(QDateEdit *edit, const Translator *translator);
    // The same for a calendar at hand, in the interface language given (an
    // empty one keeps the system's locale).
    static void setUpCalendar(QCalendarWidget *calendar, const QString &language);

    // One field row of a grid: the field's name in column 0, its controls in
    // column 1. A long text's name stands at the top of its box, beside its
    // first line.
    static void addFieldRow(QGridLayout *grid, int row, const omField *field, QLayout *controls);

    // The text after the first "_" of an object name, empty when it has none.
    static QString indexPart(const QString &objectName);

    // In a grid of field rows (name in column 0, a row layout in column 1),
    // the first widget of a row layout whose name after its first "_" is
    // the given index text. Rows whose column 1 is a plain widget named
    // "label" or "horLine" are passed over.
    static QWidget *findInGrid(QGridLayout *grid, const QString &index);

    // The link a hyperlink field shows: a value naming its scheme stays as
    // it is, a bare e-mail address gets "mailto:", anything else "http://".
    static QString hyperlinkTarget(const QString &value);
    // The label text of a hyperlink value, escaped for rich text.
    static QString hyperlinkHtml(const QString &value);

    // A value as a list cell shows it: one longer than any screen is wide
    // is cut to its first cellLength characters and "…". A cell is laid out
    // whole each time it is painted or measured.
    static constexpr int cellLength = 1000;
    static QString cellPart(const QString &value);
};
