/*
 * Builds the filter strip from the object's fields and turns the controls' current values into a
 * multi-hash keyed by field type, which FilterChanged hands on. The constructor adds one labelled
 * row for each field whose type-specific inFilter flag is set, then collects the starting filter
 * without emitting. Link combo boxes start empty: their request lines gather in comboRequestList,
 * and setComboData fills them later. setComboData and Clear set the loading flag so that changes
 * made in code do not emit one by one, then collect and emit once at the end.
 */
#include "areaFilter.h"
#include "formsLog.h"
#include "ui_areaFilter.h"

#include "Translator.h"
#include "WindowHost.h"
#include "displayHelpers.h"
#include "entryNotice.h"
#include "fieldControls.h"
#include "omDateField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "typedDateEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

// Only text, date, switch and link fields carry a filter flag, so any other type gets no control.
// Each static_cast relies on field->type matching the field's subclass.
bool inFilter(const omField *field)
{
    switch (field->type) {
    case ftString:
        return static_cast<const omStringField *>(field)->inFilter;
    case ftDate:
        return static_cast<const omDateField *>(field)->inFilter;
    case ftSwitch:
        return static_cast<const omRadioField *>(field)->inFilter;
    case ftObject:
        return static_cast<const omObjLinkField *>(field)->inFilter;
    default:
        return false;
    }
}

}

areaFilter::areaFilter(WindowHost *mainWindow, omObject *object)
    : QWidget(mainWindow->hostWidget()), ui(new Ui::areaFilter), mainWindow(mainWindow), object(object)
{
    ui->setupUi(this);
    connect(ui->btn_Clear, &QToolButton::clicked, this, &areaFilter::btnClearClicked);
    const Translator *translator = mainWindow->translator();
    ui->tabWidget->setTabText(0, translator->translate(QStringLiteral("Filter")));
    ui->btn_Clear->setText(translator->translate(QStringLiteral("Clear")));
    for (const omFieldPtr &field : object->fields)
        addFilterControl(field.get());
    // Builds filter from the starting values (dated rules, default radio buttons) without a
    // signal, so the browse form can read filter before the user changes anything.
    collectFilter(false);
}

areaFilter::~areaFilter()
{
    delete ui;
}

// Rule 1 is today, 2 the first of this month and 3 its last day, each moved by filterOffset days.
// For example, rule 3 with offset 1 gives the first day of next month. Any other rule returns an
// invalid date and ignores the offset.
QDate areaFilter::initialDate(const omField *field, const QDate &today)
{
    const auto *date = static_cast<const omDateField *>(field);
    QDate day;
    switch (date->filterInitial) {
    case 1:
        day = today;
        break;
    case 2:
        day = QDate(today.year(), today.month(), 1);
        break;
    case 3:
        day = QDate(today.year(), today.month(), today.daysInMonth());
        break;
    default:
        return QDate();
    }
    return day.addDays(date->filterOffset);
}

void areaFilter::addFilterControl(omField *field)
{
    if (!inFilter(field))
        return;
    QWidget *control = nullptr;
    switch (field->type) {
    case ftString: {
        auto *edit = new QLineEdit(this);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // "|" begins every separator of the request the text goes into.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), edit));
        connect(edit, &QLineEdit::textEdited, this, &areaFilter::filterChanged);
        entryNotice::tellRefusals(edit, QStringLiteral("|"), mainWindow->translator());
        control = edit;
        break;
    }
    case ftDate: {
        auto *edit = new typedDateEdit(this);
        fieldControls::calendarPopup(edit, mainWindow->translator());
        edit->tellNoSuchDate(mainWindow->translator());
        // The records' dates go back before 1752 (the toolkit's lowest);
        // the filter takes them as the editor does.
        edit->setMinimumDate(QDate(100, 1, 1));
        // With an invalid start the editor keeps its own date, and collectFilter still reads a day
        // number from it, so a date field always takes part in the filter.
        const QDate start = initialDate(field, QDate::currentDate());
        if (start.isValid())
            edit->setDate(start);
        edit->setDisplayFormat(dateFormat());
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        connect(edit, &QDateEdit::dateChanged, this, &areaFilter::filterChanged);
        control = edit;
        break;
    }
    case ftSwitch: {
        auto *frame = new QFrame(this);
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(1, 1, 1, 1);
        // "all" is the first button, at layout index 0. collectFilter skips it and gives the
        // button at index i the value i-1. With variants A and B, checking B sends 1, and checking
        // "all" leaves the field out of the filter.
        QStringList texts{mainWindow->translator()->translate(QStringLiteral("all"))};
        for (const QString &variant : static_cast<omRadioField *>(field)->variants)
            texts << shownAsTyped(variant);
        for (const QString &text : texts) {
            auto *button = new QRadioButton(text, frame);
            connect(button, &QRadioButton::clicked, this, &areaFilter::radioFilterChanged);
            layout->addWidget(button);
        }
        layout->addStretch(1);
        control = frame;
        // A switch gets its default at once. A link combo gets its default only after its records
        // arrive, in setFilterControlValue.
        applyDefault(field, control);
        break;
    }
    case ftObject: {
        auto *combo = new QComboBox(this);
        combo->setMaxVisibleItems(50);
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(combo, &QComboBox::currentIndexChanged, this, &areaFilter::filterChanged);
        const auto *link = static_cast<omObjLinkField *>(field);
        // Builds one request per link field as field id, linked object id, main field id and 1 for
        // ascending, joined by ";". For example, field 7 linking object 3 with main field 12
        // ascending gives "7;3;12;1". A link whose object is missing asks for nothing, so its
        // combo stays empty.
        if (const omObject *linked = mainWindow->objectById(link->sourceObjectId))
            comboRequestList << QStringLiteral("%2%1%3%1%4%1%5")
                                    .arg(QStringLiteral(";"), QString::number(field->id), QString::number(linked->id),
                                         QString::number(linked->mainFieldId()),
                                         linked->sortAscending ? QStringLiteral("1") : QStringLiteral("0"));
        control = combo;
        break;
    }
    default:
        return;
    }
    fields.insert(field->id, field);
    controls.insert(field->id, control);
    auto *label = new QLabel(field->name, this);
    label->setTextFormat(Qt::PlainText);
    ui->filterLayout->addRow(label, control);
}

void areaFilter::applyDefault(omField *field, QWidget *control)
{
    if (field->type == ftSwitch) {
        const QString initial = static_cast<omRadioField *>(field)->filterInitial;
        // Radio buttons in one frame exclude each other, so checking a match unchecks the rest.
        // When no button's text equals the configured initial value, "all" is checked.
        const QList<QRadioButton *> buttons = control->findChildren<QRadioButton *>();
        bool matched = false;
        if (!initial.isEmpty())
            for (QRadioButton *b : buttons)
                if (b->text() == initial) {
                    b->setChecked(true);
                    matched = true;
                }
        if (!matched && !buttons.isEmpty())
            buttons.first()->setChecked(true);
    } else if (field->type == ftObject) {
        auto *combo = static_cast<QComboBox *>(control);
        const QString initial = static_cast<omObjLinkField *>(field)->filterInitial;
        // Both an empty initial value and text that findText cannot match (-1, raised by qMax)
        // fall to index 0, the blank item whose data is -1.
        const int index = initial.isEmpty() ? 0 : combo->findText(initial, Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(qMax(index, 0));
    }
}

bool areaFilter::isEmpty() const
{
    return ui->filterLayout->rowCount() == 0;
}

QString areaFilter::comboRequests() const
{
    return comboRequestList.join(QLatin1String(sep::Part));
}

void areaFilter::setComboData(const QString &answer)
{
    loading = true;
    // An item is the link field's id, then "|:" and "id|,text" per record.
    for (const QString &item : answer.split(QLatin1String(sep::Part), Qt::SkipEmptyParts)) {
        const qsizetype at = item.indexOf(QLatin1String(sep::Element));
        if (at <= 0 || at + 2 >= item.size())
            continue; // no records: the combo box keeps what it holds
        setFilterControlValue(item.left(at).toInt(), item.mid(at + 2));
    }
    // Clears loading first, so the single collectFilter(true) below emits the whole filter once,
    // with the restored defaults.
    loading = false;
    collectFilter(true);
}

void areaFilter::setFilterControlValue(int fieldId, const QString &data)
{
    QWidget *control = controls.value(fieldId);
    // An unknown field id is logged and ignored.
    if (!control) {
        qCDebug(lcForms) << "! setFilterControlValue. ctrl not found:" << fieldId;
        return;
    }
    omField *field = fields.value(fieldId);
    if (field->type != ftObject)
        return;
    auto *combo = static_cast<QComboBox *>(control);
    combo->clear();
    // The blank first item carries -1, which collectFilter reads as "no condition" for this field.
    combo->addItem(QString(), -1);
    for (const QString &record : data.split(QLatin1String(sep::Element))) {
        // Each record is "id", the cell separator, then the text. Empty pieces are dropped, so a
        // record without both parts is skipped.
        const QStringList pieces = record.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts);
        // The answer carries the main field's stored value (a date as its day
        // number); the choice reads as the list shows that record.
        if (pieces.size() == 2)
            combo->addItem(displayText(mainWindow, pieces.at(1), field), pieces.at(0));
    }
    // Called from setComboData, loading is set, so the index change made here does not emit.
    applyDefault(field, combo);
}

void areaFilter::collectFilter(bool emitSignal)
{
    // Rebuilt from scratch on each call, by ascending field id.
    filter.clear();
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const omField *field = fields.value(it.key());
        QString value;
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            // Non-empty text is sent upper-cased.
            if (!edit->text().isEmpty())
                value = edit->text().toUpper();
        } else if (auto *date = qobject_cast<QDateEdit *>(it.value())) {
            // A date is sent as its Julian day number.
            value = QString::number(date->date().toJulianDay());
        } else if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
            if (combo->currentIndex() >= 0) {
                const int id = combo->currentData().toInt();
                if (id != -1)
                    value = QString::number(id);
            }
        } else {
            QLayout *layout = it.value()->layout();
            for (int i = 1; layout && i < layout->count(); ++i) {
                auto *button = qobject_cast<QRadioButton *>(layout->itemAt(i)->widget());
                if (button && button->isChecked()) {
                    value = QString::number(i - 1);
                    break;
                }
            }
        }
        if (!value.isEmpty())
            filter.insert(FieldType(field->type), QString::number(field->id) + QLatin1String(sep::Step) + value);
    }
    if (emitSignal)
        Q_EMIT FilterChanged(filter);
}

void areaFilter::btnClearClicked()
{
    // Keeps the dateChanged and currentIndexChanged signals raised by the resets from each
    // emitting a filter. Clearing a line edit in code and setChecked do not emit the signals
    // connected here anyway.
    loading = true;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        omField *field = fields.value(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            edit->clear();
        } else if (auto *date = qobject_cast<QDateEdit *>(it.value())) {
            // A date field without a rule keeps whatever date it holds.
            const QDate start = initialDate(field, QDate::currentDate());
            if (start.isValid())
                date->setDate(start);
        } else {
            applyDefault(field, it.value());
        }
    }
    loading = false;
    collectFilter(true);
}

void areaFilter::filterChanged()
{
    // Skipped while loading, so code-driven changes emit only once, at the end of setComboData or
    // Clear.
    if (!loading)
        collectFilter(true);
}

void areaFilter::radioFilterChanged()
{
    // No loading check is needed: clicked comes only from the user, never from setChecked.
    collectFilter(true);
}
