/*
 * Builds or edits the structure of one object: its name, sort order, import and export buttons,
 * list to detail ratio, left panel entry, fields and detail tabs. All editing works on the private
 * copy object, whose fields loadObject copies one by one, and the field editor, lent by the
 * structure page or made here, points at that copy. The field list and the detail tab table mirror
 * object.fields and object.detailTabs row for row, each row holding its id under Qt::UserRole, so
 * every change is made to both. For an existing object loadObject follows the constructor; save
 * checks names and fields, fills in the object, emits SaveObject and accepts.
 */
#include "modalObjList.h"
#include "cutList.h"
#include "constructorLog.h"
#include "ui_modalObjList.h"

#include "ButtonShortcuts.h"
#include "ColumnScroller.h"
#include "ScreenKeeper.h"
#include "IconCache.h"
#include "MessageSeam.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "entryNotice.h"
#include "modalName.h"
#include "nameRules.h"
#include "omDateField.h"
#include "omLabelField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "propField.h"
#include "sdiObjects.h"

#include <QDebug>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The kinds offered in the toolbox, in the order shown; each toolbox item keeps its kind under
// Qt::UserRole.
const int kinds[] = {ftString, ftNumber, ftDate, ftSwitch, ftObject, ftLabel};

template<class Kind>
omFieldPtr copyAs(const omField &field)
{
    // The static cast trusts the field's type tag, from which copyField picks Kind.
    return std::make_shared<Kind>(static_cast<const Kind &>(field));
}

// A separate field of the same kind, id and properties.
omFieldPtr copyField(const omFieldPtr &field)
{
    switch (field->type) {
    case ftString: return copyAs<omStringField>(*field);
    case ftNumber: return copyAs<omNumberField>(*field);
    case ftDate: return copyAs<omDateField>(*field);
    case ftSwitch: return copyAs<omRadioField>(*field);
    case ftObject: return copyAs<omObjLinkField>(*field);
    case ftLabel: return copyAs<omLabelField>(*field);
    // A kind not listed here is not copied: the copy shares that field with the stored object.
    default: return field;
    }
}

}

modalObjList::modalObjList(sdiObjects *parent, Translator *translator, QStringList objectNames, bool isNew)
    : sizeSavingDialog(parent), ui(new Ui::modalObjList), translator(translator), structurePage(parent),
      object(-1, QString(), -1)
{
    ui->setupUi(this);
    // Kept so that showEvent does not resize over a size restoreSize brought back.
    sizeRestored = restoreSize();
    setAttribute(Qt::WA_DeleteOnClose);

    fillToolbox();
    translateUi();
    ui->tabs_PropTabs->setCurrentIndex(0);

    ui->editName->resize(ui->editName->sizeHint());
    // Detail tab rows are as tall as the name edit.
    ui->tbl_DetailTabs->verticalHeader()->setDefaultSectionSize(ui->editName->sizeHint().height());
    entryNotice::guardStorable(ui->editName, nameRules::textPattern(), nameRules::refusedCharacters(), translator);

    fieldMenu = new QMenu(this);
    QAction *deleteAction = fieldMenu->addAction(translator->withMnemonic(QStringLiteral("Delete")));
    connect(deleteAction, &QAction::triggered, this, &modalObjList::deleteField);

    // A lent editor is handed back in the destructor; without a structure page the dialog owns one
    // as its child. Either way it edits the fields of this dialog's copy.
    fieldEditor = structurePage ? structurePage->lendFieldEditor(&object)
                                : new propField(this, translator, nullptr, &object);
    connect(fieldEditor, &propField::NameEdited, this, &modalObjList::fieldNameEdited);
    fieldEditor->showEmptyPage();
    ui->layoutProp->addWidget(fieldEditor);
    fieldEditor->show(); // a lent editor comes hidden

    // The id the object would take; save takes it again for a new object and only then advances
    // nextObjectId.
    if (structurePage)
        object.id = structurePage->nextObjectId;
    if (isNew) {
        // A new object starts with one tab of id 0, the tab newFieldTab prefers for new fields.
        object.detailTabs.insert(0, translator->translate(QStringLiteral("Detail")));
        fillDetTabs();
        fieldEditor->fillTabCombos();
    }

    this->objectNames = std::move(objectNames);
    const char *ratioTexts[] = {"1:3", "1:2", "1:1", "2:1", "3:1"};
    // Slider positions 1 to 5 map to the ratio texts; position 3 is "1:1", the fallback used by
    // loadObject and save.
    for (int i = 0; i < 5; ++i)
        ratios.insert(i + 1, QString::fromLatin1(ratioTexts[i]));
    ButtonShortcuts::add(ui->ctrl_Save, QKeySequence::Save);
    ui->tbl_DetailTabs->horizontalHeader()->setStretchLastSection(true);

    connectSignals();
}

modalObjList::~modalObjList()
{
    if (structurePage) {
        // Cut before the editor goes back, so its NameEdited no longer reaches this dialog once it
        // is deleted.
        disconnect(fieldEditor, nullptr, this, nullptr);
        structurePage->takeBackFieldEditor(fieldEditor);
    }
    delete ui;
}

void modalObjList::translateUi()
{
    auto tr = [this](const QString &key) { return translator->translate(key); };
    setWindowTitle(tr(windowTitle()));
    ui->tabs_PropTabs->setTabText(0, tr(ui->tabs_PropTabs->tabText(0)));
    ui->tabs_PropTabs->setTabText(1, tr(ui->tabs_PropTabs->tabText(1)));
    ui->tab_Lists->setTabText(0, tr(ui->tab_Lists->tabText(0)));
    for (QLabel *l : {ui->labelName, ui->labelSort, ui->labelImportExport, ui->labelRatio, ui->labelInMenu,
                      ui->label_FieldsToolbox, ui->label_FieldsList, ui->label_FieldProp, ui->label_Hint})
        l->setText(tr(l->text()));
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             ui->rbSortAsc, ui->rbSortDesc, ui->rbImpExpShow, ui->rbImpExpHide, ui->rbInLeftMenu_Show,
             ui->rbInLeftMenu_Hide})
        b->setText(tr(b->text()));
    // Buttons get their mnemonic marked as well as their text translated.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             ui->ctrl_Save, ui->ctrl_Cancel, ui->btn_DetCreate, ui->btn_DetEdit, ui->btn_DetDel})
        b->setText(translator->withMnemonic(b->text()));
}

void modalObjList::connectSignals()
{
    // The field list catches Delete, its viewport drags and drops, and the toolbox Enter, all in
    // eventFilter.
    ui->listFields->installEventFilter(this);
    ui->listFields->viewport()->installEventFilter(this);
    ui->listToolbox->installEventFilter(this);

    connect(ui->editName, &QLineEdit::textEdited, this, &modalObjList::objectNameEdited);
    connect(ui->sliderRatio, &QSlider::valueChanged, this, &modalObjList::sliderRatioMoved);
    connect(ui->listToolbox, &QListWidget::itemSelectionChanged, this, &modalObjList::selectedToolFieldChanged);
    connect(ui->listToolbox, &QListWidget::itemDoubleClicked, this, &modalObjList::appendField);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &modalObjList::selectedFieldChanged);
    connect(ui->listFields, &QListWidget::customContextMenuRequested, this, &modalObjList::fieldContextMenu);
    connect(ui->ctrl_Save, &QPushButton::clicked, this, &modalObjList::save);
    // Cancel only closes: nothing is emitted, and the copy goes with the dialog, which deletes
    // itself on close.
    connect(ui->ctrl_Cancel, &QPushButton::clicked, this, &modalObjList::close);
    connect(ui->btn_DetCreate, &QToolButton::clicked, this, &modalObjList::addDetTabClicked);
    connect(ui->btn_DetEdit, &QToolButton::clicked, this, &modalObjList::renameDetTabClicked);
    connect(ui->btn_DetDel, &QToolButton::clicked, this, &modalObjList::deleteDetTabClicked);
    connect(ui->tbl_DetailTabs, &QTableWidget::itemSelectionChanged, this, &modalObjList::selectedDetTabChanged);
}

void modalObjList::loadObject(const omObject &stored, const QString &fieldName)
{
    // editMode keeps the object's own id on save.
    editMode = true;
    object = stored;
    // Each field is copied so that edits here leave the stored object as it was until SaveObject.
    for (omFieldPtr &field : object.fields)
        field = copyField(field);
    fieldEditor->setObject(&object);

    // storedName may stay the name even when objectNames holds it or it has brackets.
    storedName = stored.name;
    ui->editName->setText(storedName);
    ui->editName->selectAll();

    for (const auto &field : object.fields) {
        QListWidgetItem *item = fieldItem(field.get());
        ui->listFields->addItem(item);
        // Only the first field carrying fieldName is selected.
        if (item->text() == fieldName && ui->listFields->selectedItems().isEmpty())
            selectOnly(item);
    }

    (object.sortAscending ? ui->rbSortAsc : ui->rbSortDesc)->setChecked(true);
    (object.importExportButtons ? ui->rbImpExpShow : ui->rbImpExpHide)->setChecked(true);
    // A ratio text not in the map falls back to position 3. sliderRatioMoved is called directly
    // because setValue emits valueChanged only when the value changes, and the slider may already
    // stand there.
    const int position = ratios.key(object.listDetailRatio, 3);
    ui->sliderRatio->setValue(position);
    sliderRatioMoved(position);
    (object.onLeftPanel ? ui->rbInLeftMenu_Show : ui->rbInLeftMenu_Hide)->setChecked(true);
    fillDetTabs();
}

// Empty, taken by another object, or unusable as a folder name.
bool modalObjList::nameRefused(const QString &name) const
{
    // Brackets are refused only in a new or changed name, so an object stored as "A[1]" keeps its
    // name while renaming it to "B[1]" is refused; objectNameAllowed holds for every name.
    return name.isEmpty() || (name != storedName && (objectNames.contains(name) || !nameRules::bracketFree(name)))
        || !nameRules::objectNameAllowed(name);
}

// The reason a name is refused when it has one to tell; an empty or taken
// name shows as red alone.
QString modalObjList::objectNameReason(const QString &name) const
{
    if (!nameRules::objectNameAllowed(name))
        return translator->translate(QStringLiteral(
            "An object name cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\"."));
    if (name != storedName && !nameRules::bracketFree(name))
        return translator->translate(QStringLiteral("A name cannot contain \"[\" or \"]\"."));
    return QString();
}

void modalObjList::objectNameEdited(const QString &text)
{
    const QString name = text.trimmed();
    ui->editName->setStyleSheet(nameRefused(name) ? QString(nameRules::errorStyle()) : QString());
    ui->editName->setToolTip(objectNameReason(name));
}

void modalObjList::sliderRatioMoved(int position)
{
    // A position outside 1 to 5 shows an empty hint.
    ui->labelRatioHint->setText(ratios.value(position));
}

void modalObjList::save()
{
    const QString name = ui->editName->text().trimmed();
    auto refuse = [this](const char *title, const QString &text) {
        MessageSeam::show(MessageSeam::Critical, translator->translate(QString::fromLatin1(title)), text, this);
    };
    // A refused name the user cannot see the reason of is said, with the name.
    auto refuseName = [&refuse](const QString &reason, const QString &refusedName) {
        // The reason comes first, then the refused name in bold, escaped so markup in it shows as
        // text.
        refuse("Error", reason + QLatin1String("<br/><b>") + refusedName.toHtmlEscaped() + QLatin1String("</b>"));
    };
    if (nameRefused(name)) {
        ui->editName->setStyleSheet(nameRules::errorStyle());
        ui->tabs_PropTabs->setCurrentWidget(ui->tabProp);
        ui->editName->setFocus();
        ui->editName->selectAll();
        const QString reason = objectNameReason(name);
        if (!reason.isEmpty())
            refuseName(reason, name);
        return;
    }
    // A field name typed and refused was never taken: the field would be
    // saved under its former name without a word.
    if (!fieldEditor->refusedName().isEmpty()) {
        const QString refusedName = fieldEditor->refusedName();
        // Unless that field has been removed since.
        if (QListWidgetItem *item = listItem(fieldEditor->refusedFieldId())) {
            ui->tab_Lists->setCurrentWidget(ui->tabDetFields);
            if (!item->isSelected())
                selectOnly(item);
            ui->listFields->scrollToItem(item);
            fieldEditor->showRefusedName(refusedName);
            refuseName(fieldEditor->refusedReason(), refusedName);
            return;
        }
    }
    // The first field with an empty name, or an object link field without a source (id -1), stops
    // the save with its message.
    for (const auto &field : object.fields) {
        if (field->name.isEmpty()) {
            refuse("Empty fields", translator->translate(QStringLiteral("The object contains an empty field names.")));
            return;
        }
        if (field->type == ftObject && static_cast<const omObjLinkField *>(field.get())->sourceObjectId == -1) {
            refuse("Error", translator->translate(QStringLiteral("Field <b>%1</b>: source not specified"))
                                .arg(field->name.toHtmlEscaped()));
            return;
        }
    }
    // The first field names the records and sorts the list; a label has no
    // value, and the list keeps labels off the top while another kind exists.
    if (!object.fields.isEmpty() && object.fields.first()->type == ftLabel) {
        refuse("Error", translator->translate(QStringLiteral("The first field of an object cannot be a label.")));
        return;
    }

    // Only a new object takes an id here; an edited one keeps the id loadObject copied.
    if (!editMode && structurePage) {
        object.id = structurePage->nextObjectId;
        ++structurePage->nextObjectId;
    }
    object.name = name;
    object.sortAscending = ui->rbSortAsc->isChecked();
    object.importExportButtons = ui->rbImpExpShow->isChecked();
    object.listDetailRatio = ratios.value(ui->sliderRatio->value(), QStringLiteral("1:1"));
    object.onLeftPanel = ui->rbInLeftMenu_Show->isChecked();
    Q_EMIT SaveObject(object);
    accept();
}

// ---- toolbox and field list ----

void modalObjList::fillToolbox()
{
    for (int type : kinds) {
        auto *item = new QListWidgetItem(IconCache::fieldKind(type), cmn::fieldTypeName(translator, type));
        item->setData(Qt::UserRole, type);
        ui->listToolbox->addItem(item);
    }
    // Kind names are longer in some languages ("Переключатель"): the list
    // grows to show them whole, scroll bar included.
    QListWidget *list = ui->listToolbox;
    list->ensurePolished();
    // Width of the widest kind name plus both frame sides and a vertical scroll bar; the minimum
    // only grows, never below the one already set.
    const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth()
                       + list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(qMax(list->minimumWidth(), needed));
    // And tall enough for all six: at the toolkit's default height a larger
    // font, or a hint below that wraps to more lines, hides the last kinds
    // behind a scroll bar.
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->sizeHintForRow(i) + 2 * list->spacing();
    list->setMinimumHeight(qMax(list->minimumHeight(), rows + 2 * list->frameWidth()));
}

QListWidgetItem *modalObjList::fieldItem(const omField *field) const
{
    auto *item = new QListWidgetItem(IconCache::fieldKind(field->type), field->name);
    // The field's id under Qt::UserRole ties the row to its field; listItem, deleteField and
    // selectedFieldChanged find fields by it.
    item->setData(Qt::UserRole, field->id);
    return item;
}

void modalObjList::selectOnly(QListWidgetItem *item)
{
    // Clearing first leaves exactly this item selected, so code reading selectedItems().first()
    // acts on it.
    ui->listFields->clearSelection();
    ui->listFields->setCurrentItem(item);
    item->setSelected(true);
}

void modalObjList::selectedToolFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listToolbox->selectedItems();
    // -1 when no kind is selected.
    toolFieldType = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
}

// Tab 0 when the object has it, else the first tab the user sees.
int modalObjList::newFieldTab() const
{
    if (object.detailTabs.contains(0))
        return 0;
    const QList<int> tabs = object.detailTabs.ordered();
    return tabs.isEmpty() ? 0 : tabs.first();
}

void modalObjList::appendField()
{
    addNewField(ui->listFields->count());
}

void modalObjList::insertField(int row)
{
    addNewField(row);
}

void modalObjList::addNewField(int row)
{
    // Named after its kind, made unique by the field editor.
    const QString name = fieldEditor->uniqueName(cmn::fieldTypeName(translator, toolFieldType));
    // The first field that has a value is the main field, always a list column.
    const bool inList = object.fieldCount(false) == 0;
    omFieldPtr field(createField(toolFieldType, object.nextFieldId, name, inList, newFieldTab()));
    // When createField gives no field nothing is added and nextFieldId is not spent.
    if (!field)
        return;
    ++object.nextFieldId;
    // A drop below the last row asks for the count; the row is clamped to the ends of the list.
    row = qBound(0, row, int(object.fields.size()));
    object.fields.insert(row, field);
    QListWidgetItem *item = fieldItem(field.get());
    ui->listFields->insertItem(row, item);
    // The insert may put a label first or a value field after a label on top; the check may move a
    // field to the top, so the item is selected after it.
    keepLabelOffTop();
    selectOnly(item);
}

// The first field sorts the list and names the records, and a label has no
// value: while the object has a field of another kind, the first of those
// goes before the label.
void modalObjList::keepLabelOffTop()
{
    if (object.fields.isEmpty() || object.fields.first()->type != ftLabel)
        return;
    // Example: fields Label, Label, String, Number give k = 2, and String moves to the top:
    // String, Label, Label, Number. With labels only, nothing moves.
    int k = 1;
    while (k < object.fields.size() && object.fields.at(k)->type == ftLabel)
        ++k;
    if (k == object.fields.size())
        return;
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    object.fields.move(k, 0);
    // The new first field becomes a list column, as the main field always is.
    object.fields.first()->inList = true;
    // takeItem drops the moved item's selection, so the selection taken before is restored.
    ui->listFields->insertItem(0, ui->listFields->takeItem(k));
    if (!selected.isEmpty())
        selectOnly(selected.first());
}

void modalObjList::moveField(int row)
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    if (selected.isEmpty())
        return;
    const int from = ui->listFields->row(selected.first());
    if (from == row)
        return;
    // row names the row before which the field goes.
    const int to = qBound(0, from < row ? row - 1 : row, int(object.fields.size()) - 1);
    object.fields.move(from, to);
    QListWidgetItem *item = ui->listFields->takeItem(from);
    ui->listFields->insertItem(to, item);
    keepLabelOffTop();
    selectOnly(item);
}

void modalObjList::moveFieldToEnd()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    if (selected.isEmpty())
        return;
    const int from = ui->listFields->row(selected.first());
    // Used for a drop below every item.
    object.fields.move(from, object.fields.size() - 1);
    QListWidgetItem *item = ui->listFields->takeItem(from);
    ui->listFields->addItem(item);
    keepLabelOffTop();
    selectOnly(item);
}

void modalObjList::deleteField()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    const int id = item->data(Qt::UserRole).toInt();
    // The row and the field are matched by id, not by position.
    delete ui->listFields->takeItem(ui->listFields->row(item));
    for (int i = 0; i < object.fields.size(); ++i)
        if (object.fields.at(i)->id == id) {
            object.fields.removeAt(i);
            break;
        }
    // Deleting the first field may leave a label on top while value fields remain.
    keepLabelOffTop();
}

void modalObjList::fieldContextMenu(const QPoint &pos)
{
    // The menu opens only over an item; its Delete acts on the selection.
    if (ui->listFields->itemAt(pos))
        fieldMenu->exec(ui->listFields->viewport()->mapToGlobal(pos));
}

void modalObjList::selectedFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    // The editor is hidden while no field is selected; a row whose id finds no field shows the
    // empty page.
    fieldEditor->setVisible(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    if (omField *field = object.fieldById(selected.first()->data(Qt::UserRole).toInt()))
        fieldEditor->showField(field);
    else
        fieldEditor->showEmptyPage();
}

QListWidgetItem *modalObjList::listItem(int id) const
{
    for (int i = 0; i < ui->listFields->count(); ++i) {
        QListWidgetItem *item = ui->listFields->item(i);
        if (item->data(Qt::UserRole).toInt() == id)
            return item;
    }
    return nullptr;
}

// Found by id: two fields may briefly show one name while it is typed.
void modalObjList::fieldNameEdited(int id, const QString &, const QString &newName)
{
    if (QListWidgetItem *item = listItem(id))
        item->setText(newName);
}

// Offscreen and in tests a drop event may not name its source; the list
// whose drag carries the dropped data started it.
QObject *modalObjList::dragSource(const QDropEvent *event) const
{
    if (event->source())
        return event->source();
    for (QListWidget *list : {ui->listToolbox, ui->listFields})
        for (const QDrag *drag : list->findChildren<QDrag *>(Qt::FindDirectChildrenOnly))
            if (drag->mimeData() == event->mimeData())
                return list;
    return nullptr;
}

bool modalObjList::fieldDropped(QDropEvent *event)
{
    // Nothing is reported back, so the list the drag came from removes nothing.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    const QObject *source = dragSource(event);
    const QPoint pos = event->position().toPoint();
    QListWidgetItem *target = ui->listFields->itemAt(pos);
    bool lowerHalf = false;
    if (target) {
        const QRect r = ui->listFields->visualItemRect(target);
        // Example: a row from y 40 to 59 has its middle at 50; a drop at y 51 counts as its lower
        // half and goes after that row.
        lowerHalf = pos.y() > r.top() + (r.bottom() - r.top() + 1) / 2;
    }
    const int row = target ? ui->listFields->row(target) : -1;
    // A kind from the toolbox becomes a new field at the drop point; a field from this list moves
    // there. Drops from elsewhere change nothing.
    if (source == ui->listToolbox) {
        if (target)
            insertField(lowerHalf ? row + 1 : row);
        else
            appendField();
    } else if (source == ui->listFields) {
        const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
        // Below every item the field goes last; dropped on itself it stays.
        if (!target)
            moveFieldToEnd();
        else if (selected.isEmpty())
            ;
        else if (selected.first() == target)
            qCDebug(lcConstructor) << "moving SELF to SELF, skip";
        else
            moveField(lowerHalf ? row + 1 : row);
    }
    // Always true: the event stops here, so the list's own drop handling never moves or copies
    // items.
    return true;
}

void modalObjList::showEvent(QShowEvent *event)
{
    // A dialog taller than the screen scrolls its content between the top
    // and the buttons, which stay in sight; decided once it is filled, before
    // it fits itself to its content.
    const QSize room = ScreenKeeper::room(this);
    QSize wanted;
    // scrolled keeps this to the first show.
    if (!scrolled && minimumSizeHint().height() > room.height()) {
        wanted = sizeHint();
        scrollContent();
    }
    sizeSavingDialog::showEvent(event);
    // The scroll area asks for less than its content would: the dialog
    // takes what the content asks for, as far as the screen has room.
    if (wanted.isValid() && !sizeRestored)
        resize(wanted.boundedTo(room).expandedTo(size()));
}

void modalObjList::scrollContent()
{
    // Made within the dialog's window: the parts moved into it keep their
    // place in the focus order.
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("scrolledContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ui->vlMain->spacing());
    // Both keep the stretch they had in the main column.
    for (QWidget *part : {ui->modalTop, ui->modalCenter}) {
        const int stretch = ui->vlMain->stretch(ui->vlMain->indexOf(part));
        ui->vlMain->removeWidget(part);
        column->addWidget(part, stretch);
    }
    auto *area = new ColumnScroller(this, QStringLiteral("scrollContent"));
    // At the top with stretch 1, above the buttons that remain in vlMain.
    ui->vlMain->insertWidget(0, area, 1);
    area->take(content);
    scrolled = true;
}

bool modalObjList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->listFields->viewport()) {
        if (event->type() == QEvent::DragEnter) {
            // A drag over the field list is let in when a toolbox kind with its kind stored is
            // selected, or, with no kind selected, when a field is selected; otherwise eating the
            // event refuses it.
            const QList<QListWidgetItem *> tools = ui->listToolbox->selectedItems();
            if (tools.isEmpty())
                return ui->listFields->selectedItems().isEmpty();
            if (!tools.first()->data(Qt::UserRole).isValid()) {
                qCDebug(lcConstructor) << "listToolbox: user data is null";
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::Drop)
            return fieldDropped(static_cast<QDropEvent *>(event));
    }
    if (watched == ui->listToolbox && event->type() == QEvent::KeyPress) {
        // Enter on a kind adds it, as a double click does; the dialog's
        // default button would save the object half made instead.
        const int key = static_cast<QKeyEvent *>(event)->key();
        QListWidgetItem *kind = ui->listToolbox->currentItem();
        // Only when a kind is current; setSelected makes it the one appendField adds through
        // toolFieldType.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && kind) {
            kind->setSelected(true);
            appendField();
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        if (watched == ui->listFields && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
            deleteField();
        // Key releases all go on to their widget, Delete included.
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- detail tabs ----

void modalObjList::fillDetTabs()
{
    QTableWidget *table = ui->tbl_DetailTabs;
    table->hide();
    const QList<int> ids = object.detailTabs.ordered();
    table->setRowCount(ids.size());
    for (int n = 0; n < ids.size(); ++n) {
        auto *item = new QTableWidgetItem(object.detailTabs.value(ids.at(n)));
        // Each row keeps its tab id; rows follow ordered().
        item->setData(Qt::UserRole, ids.at(n));
        table->setItem(n, 0, item);
    }
    // The first row starts selected, so the buttons below have a row to act on.
    if (QTableWidgetItem *first = table->item(0, 0))
        first->setSelected(true);
    table->show();
    updateDetTabButtons();
}

void modalObjList::updateDetTabButtons()
{
    // At most eight tabs; a rename needs at least one.
    ui->btn_DetCreate->setEnabled(ui->tbl_DetailTabs->rowCount() < 8);
    ui->btn_DetEdit->setEnabled(ui->tbl_DetailTabs->rowCount() > 0);
    selectedDetTabChanged();
}

void modalObjList::selectedDetTabChanged()
{
    const QList<QTableWidgetItem *> selected = ui->tbl_DetailTabs->selectedItems();
    if (selected.isEmpty())
        return;
    // The first row can never be deleted; with nothing selected the button keeps its state.
    ui->btn_DetDel->setEnabled(selected.first()->row() > 0);
}

static QStringList tabNames(const TabList &tabs)
{
    QStringList out;
    // All tab names, given to modalName as taken.
    for (int id : tabs.keys())
        out << tabs.value(id);
    return out;
}

void modalObjList::addDetTabClicked()
{
    // modalName keeps tabId -1 here, which setDetTab takes as a new tab.
    auto *dialog = new modalName(this, translator, tabNames(object.detailTabs));
    connect(dialog, &modalName::NewName, this, &modalObjList::setDetTab);
    dialog->exec();
}

void modalObjList::renameDetTabClicked()
{
    const QList<QTableWidgetItem *> selected = ui->tbl_DetailTabs->selectedItems();
    if (selected.isEmpty())
        return;
    QTableWidgetItem *item = selected.first();
    QStringList names = tabNames(object.detailTabs);
    // The tab's own name is not taken, so it can be kept; removeOne drops just one copy.
    names.removeOne(item->text());
    auto *dialog = new modalName(this, translator, names);
    dialog->setName(item->data(Qt::UserRole).toInt(), item->text());
    connect(dialog, &modalName::NewName, this, &modalObjList::setDetTab);
    dialog->exec();
}

void modalObjList::setDetTab(int key, const QString &name)
{
    QTableWidget *table = ui->tbl_DetailTabs;
    if (key == -1) {
        // A new id is one above the largest, never below 2: tabs {0} give 2, tabs {0, 2, 5} give
        // 6.
        int largest = 1;
        for (int id : object.detailTabs.keys())
            largest = qMax(largest, id);
        const int id = largest + 1;
        object.detailTabs.insert(id, name);
        const int row = table->rowCount();
        table->setRowCount(row + 1);
        auto *item = new QTableWidgetItem(name);
        item->setData(Qt::UserRole, id);
        table->setItem(row, 0, item);
        table->clearSelection();
        item->setSelected(true);
        updateDetTabButtons();
    } else {
        const QString current = object.detailTabs.value(key);
        // The row is found by the tab's current text, which is unique because modalName refuses
        // taken names.
        for (int r = 0; r < table->rowCount(); ++r) {
            QTableWidgetItem *item = table->item(r, 0);
            if (item && item->text() == current) {
                object.detailTabs.insert(key, name);
                item->setText(name);
                break;
            }
        }
    }
    // The field editor's tab choices follow every change.
    fieldEditor->fillTabCombos();
}

void modalObjList::deleteDetTabClicked()
{
    const QList<QTableWidgetItem *> selected = ui->tbl_DetailTabs->selectedItems();
    if (selected.isEmpty())
        return;
    QTableWidgetItem *item = selected.first();
    const QString title = translator->translate(QStringLiteral("Tab deletion"));

    MessageSeam::Box question;
    question.kind = MessageSeam::Question;
    question.title = title;
    question.text = translator->translate(QStringLiteral("Delete tab <b>%1</b>?")).arg(item->text().toHtmlEscaped());
    question.parent = this;
    question.buttons = QStringList{translator->withMnemonic(QStringLiteral("Yes")), translator->withMnemonic(QStringLiteral("No"))};
    // No is the default; Yes is button 0.
    question.defaultButton = 1;
    if (MessageSeam::show(question) != 0)
        return;

    const int id = item->data(Qt::UserRole).toInt();
    QStringList holding;
    // A tab holding any field is kept, and the message names those fields.
    for (const auto &field : object.fields)
        if (field->tab == id)
            holding << field->name.toHtmlEscaped();
    if (!holding.isEmpty()) {
        MessageSeam::show(MessageSeam::Critical, title,
                          translator->translate(QStringLiteral("Cannot be removed: the tab contains fields (%1)."))
                              .arg(cutList(translator, holding)),
                          this);
        return;
    }
    object.detailTabs.remove(id);
    QTableWidget *table = ui->tbl_DetailTabs;
    table->removeRow(item->row());
    table->clearSelection();
    // The last row is selected, and updateDetTabButtons then sets the delete button by it.
    if (QTableWidgetItem *last = table->item(table->rowCount() - 1, 0))
        last->setSelected(true);
    updateDetTabButtons();
    fieldEditor->fillTabCombos();
}
