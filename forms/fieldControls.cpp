/*
 * Builds the field controls that the editors share, tags them with object names of the form
 * prefix_index, and finds them again by that index. addFieldRow() lays out the grid that
 * findInGrid() later walks, and indexPart() is how both sides read the index back. calendarPopup()
 * hands the calendar setup to firstUseSetup, so setUpCalendar() runs only when the control is
 * first pressed or typed into. The remaining functions turn stored values into hyperlink targets
 * and into the cut-down text that list cells show.
 */
#include "fieldControls.h"
#include "Translator.h"
#include "displayHelpers.h"
#include "firstUseSetup.h"
#include "nullDateEdit.h"
#include "omField.h"

#include <QCalendarWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <limits>

QDoubleSpinBox *fieldControls::numberSpin(const QString &name, int decimals)
{
    auto *spin = new QDoubleSpinBox;
    spin->setObjectName(name);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Decimals first: the range is rounded to them.
    spin->setDecimals(decimals);
    // The lower bound is the negated maximum, not numeric_limits::min(), which is the smallest
    // positive double.
    spin->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    return spin;
}

nullDateEdit *fieldControls::dateEdit(const QString &name)
{
    auto *edit = new nullDateEdit;
    edit->setObjectName(name);
    edit->setDisplayFormat(dateFormat());
    return edit;
}

void fieldControls::calendarPopup(QDateEdit *edit, const Translator *translator)
{
    edit->setCalendarPopup(true);
    // The calendar is made, and set up, when it may be about to open.
    const QString language = translator ? translator->language : QString();
    // Capturing the raw edit pointer works because the setup object is the edit's child and is
    // destroyed with it.
    firstUseSetup::attach(edit, [edit, language] { setUpCalendar(edit->calendarWidget(), language); });
}

void fieldControls::setUpCalendar(QCalendarWidget *calendar, const QString &language)
{
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setGridVisible(true);
    if (language.isEmpty())
        return;
    // The calendar names months and days from its locale, which is the
    // system's; the interface language may be another. The system's locale
    // stays when it already is of that language (its country's variant).
    if (QLocale().language() != QLocale::AnyLanguage && QLocale::languageToString(QLocale().language()) == language)
        return;
    // Every Language enum value is scanned for the one whose name equals the text, and the first
    // match wins; when nothing matches, the system locale stays.
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l)
        if (QLocale::languageToString(QLocale::Language(l)) == language) {
            calendar->setLocale(QLocale(QLocale::Language(l)));
            return;
        }
}

void fieldControls::addFieldRow(QGridLayout *grid, int row, const omField *field, QLayout *controls)
{
    auto *label = new QLabel(field->name);
    label->setTextFormat(Qt::PlainText); // a name shows as typed, tags and all
    // An empty Qt::Alignment lets a short name fill its cell, which centres it vertically beside
    // its control.
    grid->addWidget(label, row, 0, field->isLongText() ? Qt::AlignTop : Qt::Alignment());
    grid->addLayout(controls, row, 1);
}

QString fieldControls::indexPart(const QString &objectName)
{
    // Only the first underscore counts: "edit_3" gives "3", "a_b_c" gives "b_c", and "label" gives
    // an empty string.
    const int at = objectName.indexOf(QLatin1Char('_'));
    return at < 0 ? QString() : objectName.mid(at + 1);
}

QWidget *fieldControls::findInGrid(QGridLayout *grid, const QString &index)
{
    if (!grid)
        return nullptr;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *cell = grid->itemAtPosition(row, 1);
        // The spacer row that the editor adds below the fields is skipped here.
        if (!cell || cell->spacerItem())
            continue;
        // A plain widget there ("label" across the row, "horLine") holds no control.
        QLayout *layout = cell->widget() ? nullptr : cell->layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->count(); ++i) {
            // Only widgets placed directly in the row layout are seen; a combo inside its holder
            // widget is not, which is why the editor finds combos through its own list instead.
            QWidget *w = layout->itemAt(i)->widget();
            // The underscore check stops names without one, whose indexPart() is empty, from
            // matching an empty index.
            if (w && w->objectName().contains(QLatin1Char('_')) && indexPart(w->objectName()) == index)
                return w;
        }
    }
    return nullptr;
}

QString fieldControls::hyperlinkTarget(const QString &value)
{
    if (value.isEmpty())
        return value;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://|(mailto|tel|news|urn):)"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (scheme.match(value).hasMatch())
        return value;
    static const QRegularExpression email(QStringLiteral("^[^@\\s/:]+@[^@\\s/:]+$"));
    if (email.match(value).hasMatch())
        return QLatin1String("mailto:") + value;
    return QLatin1String("http://") + value;
}

QString fieldControls::hyperlinkHtml(const QString &value)
{
    // The same escaped text is used both as the href and as the visible label.
    const QString target = hyperlinkTarget(value).toHtmlEscaped();
    return QLatin1String("<a href=\"") + target + QLatin1String("\">") + target + QLatin1String("</a>");
}

QString fieldControls::cellPart(const QString &value)
{
    if (value.size() <= cellLength)
        return value;
    // When the last character kept is a high surrogate, the cut moves back one so the pair is not
    // split: a 1001-character value with a high surrogate at position 999 keeps 999 characters
    // plus the ellipsis.
    qsizetype cut = cellLength;
    if (value.at(cut - 1).isHighSurrogate())
        --cut;
    // U+2026 is the one-character horizontal ellipsis.
    return value.left(cut) + QChar(0x2026);
}
