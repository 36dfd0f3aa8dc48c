/*
 * The field property editor: a stacked widget with one page per field kind, where showField picks
 * the page from the field's type and fills its controls, and each control's signal writes the
 * change straight into the shown field. A Guard raises `updating` while the editor sets controls
 * itself, and the slots that controls reach by programmatic change return while it is set. Names
 * are checked against `names`, a snapshot of the object's field names taken in showField and kept
 * current by applyName. A refused name stays in `refused` with the field's id while the field
 * keeps its old name; an accepted one is announced by NameEdited. startOver or the constructor
 * sets the object, and setObject must then run to fill the tab combos and drop the object from the
 * source list.
 */
#include "propField.h"
#include "ui_propField.h"

#include "Translator.h"
#include "Types.h"
#include "entryNotice.h"
#include "nameRules.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"

#include <QMap>

namespace {
// Indexes of the stacked widget's pages as showField, showCommonRows and shownNameEdit use them;
// pgEmpty is the page shown with no field.
enum Page { pgEmpty = 0, pgString, pgNumber, pgDate, pgRadio, pgObjLink, pgLabel };

// Raises a flag for as long as the editor fills controls itself.
class Guard
{
public:
    // The destructor sets the flag false instead of restoring it, so a Guard nested inside another
    // would clear the flag as soon as the inner one ends.
    explicit Guard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Guard() { m_flag = false; }

private:
    bool &m_flag;
};
}

propField::propField(QWidget *parent, Translator *translator, const QList<omObject *> *objects, omObject *object)
    : QWidget(parent), ui(new Ui::propField), translator(translator), objects(objects), object(object)
{
    ui->setupUi(this);
    // Kept so that language() tells which language the texts were translated into when the editor
    // was built.
    m_language = translator->language;
    translateUi();
    // Controls are filled before connectSignals, so adding the source objects and date choices
    // reaches no slot.
    initControls();
    connectSignals();
}

propField::~propField()
{
    delete ui;
}

void propField::translateUi()
{
    // Each non-empty label text serves as its own translation key; radio buttons are named, not
    // labelled, so the Yes and No ones get the lowercased translations by the end of their object
    // name.
    for (QLabel *label : findChildren<QLabel *>())
        if (!label->text().isEmpty())
            label->setText(translator->translate(label->text()));
    const QString yes = translator->translate(QStringLiteral("Yes")).toLower();
    const QString no = translator->translate(QStringLiteral("No")).toLower();
    for (QRadioButton *button : findChildren<QRadioButton *>()) {
        if (button->objectName().endsWith(QLatin1String("Yes")))
            button->setText(yes);
        else if (button->objectName().endsWith(QLatin1String("No")))
            button->setText(no);
    }
}

void propField::initControls()
{
    for (QLineEdit *edit : {ui->editStringName, ui->editNumberName, ui->editDateName, ui->editRadioName,
                            ui->editObjLinkName, ui->editLabelName, ui->editStringDefault, ui->editRadioValue1,
                            ui->editRadioValue2, ui->editRadioValue3, ui->editRadioFilterDefault, ui->editObjDefault,
                            ui->editObjFilterDefault})
        entryNotice::guardStorable(edit, nameRules::textPattern(), nameRules::refusedCharacters(), translator);

    // The item data 1, 2 and 3 is what showDateField looks up with findData and what
    // dateFilterInitialChanged stores in filterInitial.
    listSourceObjects();

    ui->boxDateFilterInitial->addItem(translator->translate(QStringLiteral("today")), 1);
    ui->boxDateFilterInitial->addItem(translator->translate(QStringLiteral("beginning of month")), 2);
    ui->boxDateFilterInitial->addItem(translator->translate(QStringLiteral("end of month")), 3);
}

void propField::listSourceObjects()
{
    // Sorted by name; of two objects with one name the later one's id stays.
    QMap<QString, int> byName;
    if (objects)
        for (const omObject *o : *objects)
            byName.insert(o->name, o->id);
    // The leading empty row with data -1 means no source object; showObjLinkField selects it for a
    // field without a source, and setObject never removes it.
    ui->boxObjList->addItem(QString(), -1);
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        ui->boxObjList->addItem(it.key(), it.value());
}

void propField::startOver(omObject *edited)
{
    // Everything tied to the previous dialog's object goes, including a refused name, so nothing
    // of it can reach the next Save.
    currentField = nullptr;
    refused.clear();
    refusedId = -1;
    names.clear();
    object = edited;
    {
        // Clearing the combos changes their current index, which under the guard neither
        // linkObjChanged nor fieldTabChanged writes into a field. The tab combos stay empty until
        // setObject fills them.
        Guard guard(updating);
        ui->boxObjList->clear();
        listSourceObjects();
        for (QComboBox *box : tabCombos())
            box->clear();
    }
    showEmptyPage();
}

QList<QComboBox *> propField::tabCombos() const
{
    // One tab combo per page, in page order; clearing, filling and connecting all go through this
    // list.
    return {ui->boxString_Tab, ui->boxNumber_Tab, ui->boxDate_Tab, ui->boxRadio_Tab, ui->boxObj_Tab, ui->boxLabel_Tab};
}

void propField::connectSignals()
{
    // textEdited and clicked come only from the user, not from setText or setChecked, so filling a
    // page does not reach these slots; spin box and combo box signals do fire on programmatic
    // changes, which is why those slots test `updating`.
    for (QLineEdit *edit : {ui->editStringName, ui->editNumberName, ui->editDateName, ui->editRadioName,
                            ui->editObjLinkName, ui->editLabelName})
        connect(edit, &QLineEdit::textEdited, this, &propField::fieldNameEdited);
    for (QComboBox *box : tabCombos())
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &propField::fieldTabChanged);
    // On the switch and link pages the in-list buttons also reach radioInListChanged and
    // objInListChanged, which write the same flag.
    for (QRadioButton *b : {ui->rbStringInListYes, ui->rbNumInListYes, ui->rbDateInListYes, ui->rbRadioInListYes,
                            ui->rbObjInListYes})
        connect(b, &QRadioButton::clicked, this, &propField::fieldInListYes);
    for (QRadioButton *b : {ui->rbStringInListNo, ui->rbNumInListNo, ui->rbDateInListNo, ui->rbRadioInListNo,
                            ui->rbObjInListNo})
        connect(b, &QRadioButton::clicked, this, &propField::fieldInListNo);

    // Both buttons of a yes/no pair go to one slot, which reads the state of the yes button.
    auto pair = [this](QRadioButton *yes, QRadioButton *no, void (propField::*slot)()) {
        connect(yes, &QRadioButton::clicked, this, slot);
        connect(no, &QRadioButton::clicked, this, slot);
    };
    connect(ui->editStringDefault, &QLineEdit::textEdited, this, &propField::stringDefaultEdited);
    pair(ui->rbStringTextYes, ui->rbStringTextNo, &propField::stringLongChanged);
    pair(ui->rbStringLinkYes, ui->rbStringLinkNo, &propField::stringLinkChanged);
    pair(ui->rbStringInFilterYes, ui->rbStringInFilterNo, &propField::stringInFilterChanged);
    pair(ui->rbNumAutogenYes, ui->rbNumAutogenNo, &propField::numAutogenChanged);
    connect(ui->boxNumberDecimals, qOverload<int>(&QSpinBox::valueChanged), this, &propField::numDecimalsChanged);
    connect(ui->editNumberDefault, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &propField::numDefaultChanged);
    pair(ui->rbDateInFilterYes, ui->rbDateInFilterNo, &propField::dateInFilterChanged);
    connect(ui->boxDateFilterInitial, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &propField::dateFilterInitialChanged);
    connect(ui->spinDateFilterOffset, qOverload<int>(&QSpinBox::valueChanged), this,
            &propField::dateFilterOffsetChanged);
    for (QLineEdit *edit : {ui->editRadioValue1, ui->editRadioValue2, ui->editRadioValue3})
        connect(edit, &QLineEdit::textEdited, this, &propField::radioVariantsEdited);
    pair(ui->rbRadioInListYes, ui->rbRadioInListNo, &propField::radioInListChanged);
    pair(ui->rbRadioInFilterYes, ui->rbRadioInFilterNo, &propField::radioInFilterChanged);
    connect(ui->editRadioFilterDefault, &QLineEdit::textEdited, this, &propField::radioFilterInitialChanged);
    connect(ui->boxObjList, qOverload<int>(&QComboBox::currentIndexChanged), this, &propField::linkObjChanged);
    connect(ui->editObjDefault, &QLineEdit::textEdited, this, &propField::linkObjDefaultChanged);
    pair(ui->rbObjInListYes, ui->rbObjInListNo, &propField::objInListChanged);
    pair(ui->rbObjInFilterYes, ui->rbObjInFilterNo, &propField::objInFilterChanged);
    connect(ui->editObjFilterDefault, &QLineEdit::textEdited, this, &propField::objFilterInitialChanged);
}

void propField::showField(omField *field)
{
    // Set first, since every show function reads it.
    currentField = field;
    // Shown anew, the edit holds the field's own name.
    refused.clear();
    // The snapshot includes the shown field's own name; nameTyped handles that name before the
    // duplicate test.
    names = fieldNames();
    // A null field or one of an unknown type gets the empty page.
    switch (field ? field->type : -1) {
    case ftString: showStringField(); break;
    case ftNumber: showNumberField(); break;
    case ftDate: showDateField(); break;
    case ftSwitch: showRadioField(); break;
    case ftObject: showObjLinkField(); break;
    case ftLabel: showLabelField(); break;
    default: ui->stackedWidget->setCurrentIndex(pgEmpty);
    }
}

void propField::showEmptyPage()
{
    ui->stackedWidget->setCurrentIndex(pgEmpty);
}

void propField::setObject(omObject *edited)
{
    object = edited;
    {
        // The object cannot be its own fields' source.
        Guard guard(updating);
        // Index 0 is the empty row, so only a real match is removed; an object not yet in the list
        // removes nothing. The guard keeps a removal of the current row from reaching
        // linkObjChanged.
        const int own = ui->boxObjList->findData(object->id);
        if (own > 0)
            ui->boxObjList->removeItem(own);
    }
    fillTabCombos();
}

void propField::fillTabCombos()
{
    Guard guard(updating);
    for (QComboBox *box : tabCombos()) {
        // Clearing and refilling move the current index, and without the guard fieldTabChanged
        // would write the first tab's id into the shown field. With no detail tabs the combos stay
        // empty.
        box->clear();
        for (int id : object->detailTabs.ordered())
            box->addItem(object->detailTabs.value(id), id);
        // Keep showing the shown field's own tab rather than the first one.
        if (currentField) {
            const int at = box->findData(currentField->tab);
            if (at >= 0)
                box->setCurrentIndex(at);
        }
    }
}

QString propField::uniqueName(const QString &base) const
{
    // Example: with fields "Client" and "Client 1", base "Client" gives "Client 2"; the suffix is
    // always appended to the base, never to a previous candidate.
    if (!object || object->fields.isEmpty())
        return base;
    const QStringList taken = fieldNames();
    QString name = base;
    for (int n = 1; taken.contains(name); ++n)
        name = base + QLatin1Char(' ') + QString::number(n);
    return name;
}

QStringList propField::fieldNames() const
{
    QStringList out;
    if (object)
        for (const auto &f : object->fields)
            out << f->name;
    return out;
}

void propField::showCommonRows(int page, QLineEdit *nameEdit, QComboBox *tabBox)
{
    ui->stackedWidget->setCurrentIndex(page);
    // An empty name is shown in the error colour, the same rule nameTyped applies to a typed empty
    // name.
    nameEdit->setStyleSheet(currentField->name.isEmpty() ? QString(nameRules::errorStyle()) : QString());
    nameEdit->setText(currentField->name);
    // This runs outside any guard: the index change reaches fieldTabChanged, which writes the same
    // tab id back. A tab not listed leaves the combo as it was.
    const int at = tabBox->findData(currentField->tab);
    if (at >= 0)
        tabBox->setCurrentIndex(at);
    QRadioButton *yes = nullptr, *no = nullptr;
    switch (page) {
    case pgString: yes = ui->rbStringInListYes; no = ui->rbStringInListNo; break;
    case pgNumber: yes = ui->rbNumInListYes; no = ui->rbNumInListNo; break;
    case pgDate: yes = ui->rbDateInListYes; no = ui->rbDateInListNo; break;
    case pgRadio: yes = ui->rbRadioInListYes; no = ui->rbRadioInListNo; break;
    case pgObjLink: yes = ui->rbObjInListYes; no = ui->rbObjInListNo; break;
    default: break;
    }
    // The label page has no in-list pair, so yes stays null there.
    if (yes)
        (currentField->inList ? yes : no)->setChecked(true);
}

static void setPair(QRadioButton *yes, QRadioButton *no, bool value)
{
    (value ? yes : no)->setChecked(true);
}

void propField::showStringField()
{
    showCommonRows(pgString, ui->editStringName, ui->boxString_Tab);
    Guard guard(updating);
    auto *f = static_cast<omStringField *>(currentField);
    ui->editStringDefault->setText(f->defaultValue);
    setPair(ui->rbStringTextYes, ui->rbStringTextNo, f->longText);
    setPair(ui->rbStringLinkYes, ui->rbStringLinkNo, f->hyperlink);
    setPair(ui->rbStringInFilterYes, ui->rbStringInFilterNo, f->inFilter);
}

void propField::showNumberField()
{
    showCommonRows(pgNumber, ui->editNumberName, ui->boxNumber_Tab);
    Guard guard(updating);
    auto *f = static_cast<omNumberField *>(currentField);
    setPair(ui->rbNumAutogenYes, ui->rbNumAutogenNo, f->autogenerate);
    ui->boxNumberDecimals->setValue(f->decimals);
    // The spin box's decimals are set before its value, because it rounds to its current decimals:
    // a default of 1.25 on a field with 2 decimals would become 1 if the box still had 0.
    ui->editNumberDefault->setDecimals(f->decimals);
    // Under the guard the valueChanged signals reach numDecimalsChanged only to enable or disable
    // the autogeneration frame.
    ui->editNumberDefault->setValue(f->defaultValue);
}

void propField::showDateField()
{
    showCommonRows(pgDate, ui->editDateName, ui->boxDate_Tab);
    auto *f = static_cast<omDateField *>(currentField);
    setPair(ui->rbDateInFilterYes, ui->rbDateInFilterNo, f->inFilter);
    // With no guard here, the index and offset changes reach the date slots, which write back the
    // values just read. A filterInitial not among the three choices leaves the combo's previous
    // choice.
    const int at = ui->boxDateFilterInitial->findData(f->filterInitial);
    if (at >= 0)
        ui->boxDateFilterInitial->setCurrentIndex(at);
    ui->spinDateFilterOffset->setValue(f->filterOffset);
}

void propField::showRadioField()
{
    showCommonRows(pgRadio, ui->editRadioName, ui->boxRadio_Tab);
    auto *f = static_cast<omRadioField *>(currentField);
    // The page has three edits: fewer variants are padded with empty texts, and only the first
    // three are shown.
    QStringList shown = f->variants;
    while (shown.size() < 3)
        shown << QString();
    const QList<QLineEdit *> edits{ui->editRadioValue1, ui->editRadioValue2, ui->editRadioValue3};
    for (int i = 0; i < 3; ++i) {
        // A mark left by another switch field's refused variant is cleared.
        edits.at(i)->setStyleSheet(QString());
        edits.at(i)->setText(shown.at(i));
    }
    setPair(ui->rbRadioInFilterYes, ui->rbRadioInFilterNo, f->inFilter);
    ui->editRadioFilterDefault->setText(f->filterInitial);
}

void propField::showObjLinkField()
{
    showCommonRows(pgObjLink, ui->editObjLinkName, ui->boxObj_Tab);
    // The guard keeps the source combo's change from reaching linkObjChanged, so a source no
    // longer listed is shown as the empty row (qMax turns -1 into 0) while the field keeps its
    // sourceObjectId.
    Guard guard(updating);
    auto *f = static_cast<omObjLinkField *>(currentField);
    setPair(ui->rbObjInFilterYes, ui->rbObjInFilterNo, f->inFilter);
    ui->editObjFilterDefault->setText(f->filterInitial);
    if (f->sourceObjectId == -1) {
        ui->boxObjList->setCurrentIndex(0);
        ui->editObjDefault->clear();
    } else {
        ui->boxObjList->setCurrentIndex(qMax(0, ui->boxObjList->findData(f->sourceObjectId)));
        ui->editObjDefault->setText(f->defaultValue);
    }
}

void propField::showLabelField()
{
    showCommonRows(pgLabel, ui->editLabelName, ui->boxLabel_Tab);
}

void propField::fieldNameEdited(const QString &text)
{
    if (updating || !currentField)
        return;
    // The sender is the shown page's name edit; nameTyped also copes with a null edit.
    nameTyped(qobject_cast<QLineEdit *>(sender()), text);
}

void propField::nameTyped(QLineEdit *edit, const QString &text)
{
    const QString newName = text.trimmed();
    // Typing back the field's own name is no change and clears a refusal.
    if (newName == currentField->name) {
        refused.clear();
        return;
    }
    const bool bracketed = !nameRules::bracketFree(newName);
    if (edit)
        edit->setToolTip(bracketed ? translate(translator, QStringLiteral("A name cannot contain \"[\" or \"]\"."))
                                   : QString());
    // Example: with fields "Price" and "Count", typing "Price" on "Count" marks the edit, keeps
    // "Price" in refused and leaves the field named "Count".
    if (names.contains(newName) || bracketed) {
        if (edit)
            edit->setStyleSheet(nameRules::errorStyle());
        // Kept, so that Save can say why the field still has its old name.
        refused = newName;
        refusedId = currentField->id;
        return;
    }
    if (edit)
        edit->setStyleSheet(newName.isEmpty() ? QString(nameRules::errorStyle()) : QString());
    applyName(newName);
}

QString propField::refusedReason() const
{
    // Any refused name without a bracket was refused for being taken, so the duplicate text is the
    // answer then.
    if (!nameRules::bracketFree(refused))
        return translator->translate(QStringLiteral("A name cannot contain \"[\" or \"]\"."));
    return translator->translate(QStringLiteral("Another field already has this name."));
}

QLineEdit *propField::shownNameEdit() const
{
    switch (ui->stackedWidget->currentIndex()) {
    case pgString: return ui->editStringName;
    case pgNumber: return ui->editNumberName;
    case pgDate: return ui->editDateName;
    case pgRadio: return ui->editRadioName;
    case pgObjLink: return ui->editObjLinkName;
    case pgLabel: return ui->editLabelName;
    default: return nullptr;
    }
}

void propField::showRefusedName(const QString &name)
{
    QLineEdit *edit = shownNameEdit();
    if (!edit || !currentField)
        return;
    // setText does not emit textEdited, so nameTyped is called here to mark the edit again and set
    // refused and refusedId anew after showField cleared them.
    if (edit->text().trimmed() != name) {
        edit->setText(name);
        nameTyped(edit, name);
    }
    edit->setFocus();
}

void propField::applyName(const QString &newName)
{
    refused.clear();
    const QString oldName = currentField->name;
    const int at = names.indexOf(oldName);
    // The snapshot follows the rename, so the old name becomes free and the new one taken for
    // later checks.
    if (at >= 0)
        names[at] = newName;
    // Emitted before the field takes the new name, so receivers still find it under oldName.
    Q_EMIT NameEdited(currentField->id, oldName, newName);
    currentField->name = newName;
}

void propField::fieldTabChanged(int index)
{
    auto *box = qobject_cast<QComboBox *>(sender());
    // Index -1 arrives while a combo is cleared.
    if (updating || !currentField || !box || index < 0)
        return;
    // The item data is the detail tab's id, as fillTabCombos stored it.
    currentField->tab = box->itemData(index).toInt();
}

void propField::fieldInListYes()
{
    if (currentField)
        currentField->inList = true;
}

void propField::fieldInListNo()
{
    if (currentField)
        currentField->inList = false;
}

// The slots below are reached only from the page of the kind they edit; the
// kind test keeps a stray signal from writing into a field of another kind.
template<class Kind>
static Kind *as(omField *field, int type)
{
    return field && field->type == type ? static_cast<Kind *>(field) : nullptr;
}

void propField::stringDefaultEdited(const QString &text)
{
    if (auto *f = as<omStringField>(currentField, ftString))
        f->defaultValue = text;
}

// Long text and hyperlink exclude each other.
void propField::stringLongChanged()
{
    auto *f = as<omStringField>(currentField, ftString);
    if (!f)
        return;
    f->longText = ui->rbStringTextYes->isChecked();
    if (f->longText) {
        // setChecked does not emit clicked, so stringLinkChanged is not reached and the field's
        // flag is cleared here directly.
        ui->rbStringLinkNo->setChecked(true);
        f->hyperlink = false;
    }
}

void propField::stringLinkChanged()
{
    auto *f = as<omStringField>(currentField, ftString);
    if (!f)
        return;
    f->hyperlink = ui->rbStringLinkYes->isChecked();
    if (f->hyperlink) {
        // As in stringLongChanged, the other flag is cleared by hand because setChecked fires no
        // clicked.
        ui->rbStringTextNo->setChecked(true);
        f->longText = false;
    }
}

void propField::stringInFilterChanged()
{
    if (auto *f = as<omStringField>(currentField, ftString))
        f->inFilter = ui->rbStringInFilterYes->isChecked();
}

void propField::numAutogenChanged()
{
    if (auto *f = as<omNumberField>(currentField, ftNumber))
        f->autogenerate = ui->rbNumAutogenYes->isChecked();
}

// Only whole numbers are generated: decimals switch autogeneration off.
void propField::numDecimalsChanged(int value)
{
    // Set before the guard test, so showNumberField also enables the frame for the shown field's
    // decimals.
    ui->frameNumber_Autogen->setEnabled(value == 0);
    auto *f = as<omNumberField>(currentField, ftNumber);
    if (updating || !f)
        return;
    f->decimals = value;
    ui->editNumberDefault->setDecimals(value); // a rounded value comes back through numDefaultChanged
    if (value != 0) {
        // setChecked fires no clicked, so autogenerate is cleared here and not through
        // numAutogenChanged.
        ui->rbNumAutogenNo->setChecked(true);
        f->autogenerate = false;
    }
}

void propField::numDefaultChanged(double value)
{
    auto *f = as<omNumberField>(currentField, ftNumber);
    if (updating || !f)
        return;
    f->defaultValue = value;
}

void propField::dateInFilterChanged()
{
    if (auto *f = as<omDateField>(currentField, ftDate))
        f->inFilter = ui->rbDateInFilterYes->isChecked();
}

void propField::dateFilterInitialChanged(int index)
{
    auto *f = as<omDateField>(currentField, ftDate);
    if (f && index >= 0)
        f->filterInitial = ui->boxDateFilterInitial->itemData(index).toInt();
}

void propField::dateFilterOffsetChanged(int value)
{
    if (auto *f = as<omDateField>(currentField, ftDate))
        f->filterOffset = value;
}

void propField::radioVariantsEdited()
{
    auto *f = as<omRadioField>(currentField, ftSwitch);
    if (!f)
        return;
    // A variant holding the list separator would come back as two: such a
    // text is marked and the variants stay as they were until it is mended.
    bool allowed = true;
    QStringList variants;
    // Example: edits "Yes", "" and " No " give the variants "Yes" and "No"; empty edits are
    // dropped and texts trimmed.
    for (QLineEdit *edit : {ui->editRadioValue1, ui->editRadioValue2, ui->editRadioValue3}) {
        const bool ok = nameRules::variantAllowed(edit->text());
        edit->setStyleSheet(ok ? QString() : QString(nameRules::errorStyle()));
        allowed = allowed && ok;
        const QString text = edit->text().trimmed();
        if (!text.isEmpty())
            variants << text;
    }
    // If any edit holds the separator, all three are still styled, but the field keeps its
    // previous variants.
    if (allowed)
        f->variants = variants;
}

void propField::radioInListChanged()
{
    if (auto *f = as<omRadioField>(currentField, ftSwitch))
        f->inList = ui->rbRadioInListYes->isChecked();
}

void propField::radioInFilterChanged()
{
    if (auto *f = as<omRadioField>(currentField, ftSwitch))
        f->inFilter = ui->rbRadioInFilterYes->isChecked();
}

void propField::radioFilterInitialChanged(const QString &text)
{
    if (auto *f = as<omRadioField>(currentField, ftSwitch))
        f->filterInitial = text;
}

// A new link field still carrying the kind's name takes its source's name.
void propField::linkObjChanged(int index)
{
    const QVariant data = ui->boxObjList->itemData(index);
    // Index -1, while the combo is cleared, has no item data and counts as no source.
    const int sourceId = data.isValid() ? data.toInt() : -1;
    auto *f = as<omObjLinkField>(currentField, ftObject);
    if (updating || !f)
        return;
    f->sourceObjectId = sourceId;
    // Choosing the empty row clears the source but keeps the name.
    if (sourceId == -1)
        return;
    // Only a name still equal to the translated kind name "Object" is replaced.
    if (ui->editObjLinkName->text() != translator->translate(QStringLiteral("Object")))
        return;
    QString newName = ui->boxObjList->itemText(index).trimmed();
    // Example: choosing source "Client" while a field "Client" exists names this field "Client 1".
    if (names.contains(newName))
        newName = uniqueName(newName);
    ui->editObjLinkName->setStyleSheet(QString());
    ui->editObjLinkName->setText(newName);
    // setText fires no textEdited, so the rename goes through applyName directly.
    applyName(newName);
}

void propField::linkObjDefaultChanged(const QString &text)
{
    if (auto *f = as<omObjLinkField>(currentField, ftObject))
        f->defaultValue = text;
}

void propField::objInListChanged()
{
    if (auto *f = as<omObjLinkField>(currentField, ftObject))
        f->inList = ui->rbObjInListYes->isChecked();
}

void propField::objInFilterChanged()
{
    if (auto *f = as<omObjLinkField>(currentField, ftObject))
        f->inFilter = ui->rbObjInFilterYes->isChecked();
}

void propField::objFilterInitialChanged(const QString &text)
{
    if (auto *f = as<omObjLinkField>(currentField, ftObject))
        f->filterInitial = text;
}
