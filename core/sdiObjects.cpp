/*
 * Provides the page that shows the object structure: the object list, the fields of the selected
 * object, and that field's properties. The structure is loaded at construction, but the widgets
 * are built only on first show; until then the selection is kept in selectedObjectId and
 * selectedFieldName through noteSelected. Each create, edit or delete runs beginChange, then table
 * changes, then the document change, then commitChange, which writes the structure before
 * committing. On any failure, undoChange rolls back and restores the document snapshot taken
 * before the change. The page also reorders objects by drag and drop and writes blank HTML, Word
 * and Excel templates for the selected object.
 */
#include "sdiObjects.h"
#include "templateFieldWalk.h"
#include "ui_sdiObjects.h"

#include "DbTransaction.h"
#include "BlankWordTemplate.h"
#include "DocxWord.h"
#include "BlankExcelTemplate.h"
#include "EngineHost.h"
#include "FaultPoint.h"
#include "IconCache.h"
#include "MessageSeam.h"
#include "Translator.h"
#include "Types.h"
#include "XlsxExcelBackend.h"
#include "dbTables.h"
#include "modalObjList.h"
#include "percentProgress.h"
#include "propField.h"
#include "omDateField.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "OverlayProgress.h"

// The blank templates.
#include "BlankHtmlTemplate.h"
#include "BlankTemplateOutline.h"
#include "Settings.h"
#include "WindowHost.h"
#include "OfficeVersions.h"
#include "UrlOpener.h"
#include "htmlEscape.h"
#include "modalTemplate.h"
#include "shownName.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QFileInfo>
#include <QPointer>
#include <QMenu>
#include <QSqlQuery>
#include <QStyle>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

// Loading here means objects and nextObjectId are ready even if the page is never shown.
sdiObjects::sdiObjects(QWidget *mainWindow, EngineHost *host)
    : QWidget(mainWindow), m_host(host), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("sdiObjects"));
    loadStructure();
}

// Every show calls buildPage, but buildPage returns at once after the first, so the widgets are
// built once.
void sdiObjects::setVisible(bool visible)
{
    if (visible)
        buildPage();
    QWidget::setVisible(visible);
}

void sdiObjects::buildPage()
{
    if (ui)
        return;
    // What the lists showed, had they been there all along.
    const int shownObject = selectedObjectId;
    const QString shownField = selectedFieldName;
    // From here on, ui is non-null, which every list method checks to tell a built page from one
    // only noted.
    ui = new Ui::sdiObjects;
    ui->setupUi(this);
    ui->treeFieldDetail->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The designer texts are translation keys; each button and label text is replaced by its
    // translation once.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->btn_Create), static_cast<QAbstractButton *>(ui->btn_Edit),
                               static_cast<QAbstractButton *>(ui->btn_Template), static_cast<QAbstractButton *>(ui->btn_Del)})
        b->setText(t(b->text().toUtf8().constData()));
    ui->tabWidget_Obj->setTabText(0, t("Objects"));
    ui->tabWidget_Struct->setTabText(0, t("Object structure"));
    for (QLabel *l : {ui->label_Name, ui->label_Sort, ui->label_FieldsCount, ui->label_FieldProp, ui->label_ObjFields})
        l->setText(t(l->text().toUtf8().constData()));
    // The sort box shows either word in full, with a tenth to spare for wider fonts.
    const QFontMetrics metrics = ui->lineSortDir->fontMetrics();
    const int words = std::max(metrics.horizontalAdvance(t("ascending")), metrics.horizontalAdvance(t("descending")));
    // For example, words of 100 pixels and a frame of 2 give a minimum width of 110 + 4 + 8 = 122.
    ui->lineSortDir->setMinimumWidth(int(words * 1.1) + 2 * ui->lineSortDir->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);

    objectMenu = new QMenu(this);
    objectMenu->addAction(withMnemonic("Delete"), this, &sdiObjects::deleteObject);

    connect(ui->listObj, &QListWidget::itemSelectionChanged, this, &sdiObjects::selectedObjectChanged);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &sdiObjects::selectedFieldChanged);

    // The selection signals are connected before this, so selecting item 0 fills the field list
    // and resets selectedObjectId. That is why the earlier selection was saved first and is
    // restored only when it names another object that is still in the list.
    fillObjectList();
    if (shownObject != selectedObjectId && selectObject(shownObject)) {
        // The field the lists had selected is selected again.
        selectedFieldName = shownField;
        // A name no longer among the fields leaves no field selected, while selectedFieldName
        // keeps it.
        selectFieldNamed(shownField);
    }

    // The filter sits on the viewport because the drop events go to the viewport, not to the list.
    ui->listObj->viewport()->installEventFilter(this);
    connect(ui->listObj, &QWidget::customContextMenuRequested, this, &sdiObjects::objectContextMenu);
    connect(ui->listObj, &QListWidget::itemDoubleClicked, this, &sdiObjects::editObject);
    connect(ui->listFields, &QListWidget::itemDoubleClicked, this, &sdiObjects::editObject);
    connect(ui->btn_Create, &QToolButton::clicked, this, &sdiObjects::createObject);
    connect(ui->btn_Edit, &QToolButton::clicked, this, &sdiObjects::editObject);
    connect(ui->btn_Template, &QToolButton::clicked, this, &sdiObjects::createTemplate);
    connect(ui->btn_Del, &QToolButton::clicked, this, &sdiObjects::deleteObject);
}

// m_closing makes takeBackFieldEditor delete an editor that a dialog hands back from now on,
// instead of parenting it to this page.
sdiObjects::~sdiObjects()
{
    // A dialog still here goes first, while the page is whole; its editor
    // goes with it, since the window above may be half torn down.
    m_closing = true;
    qDeleteAll(findChildren<modalObjList *>(QString(), Qt::FindDirectChildrenOnly));
    delete ui;
}

// Lends the one cached field editor, built anew when the language has changed since it was made.
// While it is lent, m_fieldEditor is null, so a second loan before takeBackFieldEditor builds
// another editor. The caller must hand the editor back through takeBackFieldEditor.
propField *sdiObjects::lendFieldEditor(omObject *edited)
{
    Translator *translator = m_host->translator();
    // Its texts are of the language it was made in.
    if (m_fieldEditor && m_fieldEditor->language() != translator->language) {
        delete m_fieldEditor;
        m_fieldEditor = nullptr;
    }
    if (!m_fieldEditor) {
        m_fieldEditor = new propField(this, translator, &objects, edited);
        m_fieldEditor->hide();
    } else {
        m_fieldEditor->startOver(edited);
    }
    propField *editor = std::exchange(m_fieldEditor, nullptr);
    return editor;
}

void sdiObjects::takeBackFieldEditor(propField *editor)
{
    if (m_closing) {
        delete editor;
        return;
    }
    // The borrower may have reparented it, so it is hidden and parented to this page again before
    // it is cached.
    editor->hide();
    editor->setParent(this);
    m_fieldEditor = editor;
}

// Without a host, translate is given a null translator.
QString sdiObjects::t(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    return translate(m_host ? m_host->translator() : nullptr, k);
}

QString sdiObjects::withMnemonic(const char *key) const
{
    return ::withMnemonic(m_host ? m_host->translator() : nullptr, QString::fromUtf8(key));
}

// Gives "yes" or "no" in the current language, lowercased for the property list.
QString yesNoText(Translator *translator, bool yes)
{
    const QString key = yes ? QStringLiteral("Yes") : QStringLiteral("No");
    return translate(translator, key).toLower();
}

// --- the stored document ----------------------------------------------------

void sdiObjects::loadStructure()
{
    // The highest object id plus one is a lower bound for new ids.
    document.load(m_host, this);
    // A new object must never take over the table of an object that a
    // document read only in part has lost.
    for (omObject *o : objects)
        nextObjectId = qMax(nextObjectId, o->id + 1);
    if (QSqlDatabase *db = m_host ? m_host->database() : nullptr) {
        QSqlQuery q(*db);
        // Tables named t<digits> are objects' tables. A table of an object the document no longer
        // lists still raises nextObjectId: for "t12", mid(1) is "12" and nextObjectId becomes at
        // least 13.
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 't[0-9]*'"));
        while (q.next()) {
            bool ok = false;
            const int id = q.value(0).toString().mid(1).toInt(&ok);
            // GLOB also matches names such as "t1x"; those fail toInt and are skipped.
            if (ok)
                nextObjectId = qMax(nextObjectId, id + 1);
        }
    }
    fillObjectList();
}

bool sdiObjects::writeStructureXml()
{
    return document.store(m_host, this);
}

// notify emits StructChanged only after the write succeeded; a failed write shows a box and emits
// nothing.
void sdiObjects::saveStructure(bool notify)
{
    if (!writeStructureXml()) {
        m_host->showMessageBox(t("Failed to save the structure"), this, 0);
        return;
    }
    if (notify)
        Q_EMIT StructChanged();
}

// Before a change touches any table: another copy of the program may have
// changed the structure since this one read it, and its tables must not be
// taken over, altered or dropped on the strength of a stale structure.
bool sdiObjects::structureIsCurrent()
{
    // Compares the stored structure with what this copy last read; on a mismatch the user is told
    // and the change must not start.
    if (document.storedUnchanged(m_host, this))
        return true;
    m_host->showMessageBox(t("Failed to save the structure"), this, 0);
    return false;
}

// --- lists --------------------------------------------------------------------

void sdiObjects::fillObjectList()
{
    // Without widgets, this notes what the list would select: the first object, or none when there
    // are no objects.
    if (!ui) {
        // The list would select its first object, and that object its first field.
        noteSelected(objects.isEmpty() ? nullptr : objects.first());
        return;
    }
    ui->listObj->clear();
    for (omObject *o : objects)
        addObjectItem(o->id, o->name, false);
    if (ui->listObj->count() > 0)
        ui->listObj->item(0)->setSelected(true);
}

void sdiObjects::addObjectItem(int id, const QString &name, bool select)
{
    // With no page, only the selection is noted, and only when select is set.
    if (!ui) {
        if (select)
            noteSelected(objectById(id));
        return;
    }
    auto *item = new QListWidgetItem(name, ui->listObj);
    item->setData(Qt::UserRole, id);
    if (select) {
        // selectedObjectId is set before the selection so it holds even if the selection signal
        // changes nothing.
        selectedObjectId = id;
        ui->listObj->clearSelection();
        item->setSelected(true);
    }
}

void sdiObjects::setButtonsEnabled(bool enabled)
{
    ui->btn_Edit->setEnabled(enabled);
    ui->btn_Template->setEnabled(enabled);
    ui->btn_Del->setEnabled(enabled);
}

void sdiObjects::selectedObjectChanged()
{
    // An empty selection disables the object buttons and clears the fields, with -1 meaning no
    // object.
    const QList<QListWidgetItem *> selected = ui->listObj->selectedItems();
    if (selected.isEmpty()) {
        setButtonsEnabled(false);
        ui->listFields->clear();
        selectedObjectId = -1;
        return;
    }
    setButtonsEnabled(true);
    selectedObjectId = selected.first()->data(Qt::UserRole).toInt();
    // Object id 0 can never be deleted; the context menu is disabled for it as well.
    if (selectedObjectId == 0)
        ui->btn_Del->setEnabled(false);
    omObject *o = objectById(selectedObjectId);
    if (!o)
        return;
    ui->lineName->setText(o->name);
    ui->lineSortDir->setText(o->sortAscending ? t("ascending") : t("descending"));
    ui->lineFieldsCount->setText(QString::number(o->fieldCount(false)));
    ui->listFields->clear();
    // Each field is listed with the icon of its kind, and the first field is selected, which fills
    // the property tree.
    for (const auto &f : o->fields) {
        auto *item = new QListWidgetItem(f->name, ui->listFields);
        item->setIcon(IconCache::fieldKind(f->type));
    }
    if (ui->listFields->count() > 0)
        ui->listFields->item(0)->setSelected(true);
}

void sdiObjects::addProperty(const QString &key, const QString &value)
{
    auto *item = new QTreeWidgetItem(ui->treeFieldDetail);
    item->setText(0, key);
    item->setText(1, value);
}

void sdiObjects::selectedFieldChanged()
{
    ui->treeFieldDetail->clear();
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    // The tree is cleared first, so an empty selection leaves it empty.
    if (selected.isEmpty() || selectedObjectId == -1)
        return;
    omObject *o = objectById(selectedObjectId);
    omField *f = omObject::fieldByName(o, selected.first()->text());
    // When the field name is not found in the object, selectedFieldName is cleared so no missing
    // field is reselected.
    if (!f) {
        selectedFieldName.clear();
        return;
    }
    selectedFieldName = f->name;
    Translator *tr = m_host ? m_host->translator() : nullptr;
    const QString yes = yesNoText(tr, true);

    addProperty(t("Name"), f->name);
    if (f->inList)
        addProperty(t("In list"), yes);
    // The tab is shown by its title from detailTabs, looked up by the field's tab index.
    addProperty(t("On tab"), o->detailTabs.value(f->tab));
    // Each case casts to the class whose constructor sets that type, as ftString for omStringField
    // and ftSwitch for omRadioField.
    switch (f->type) {
    case ftString: {
        auto *s = static_cast<omStringField *>(f);
        if (!s->defaultValue.isEmpty())
            addProperty(t("Initial value"), s->defaultValue);
        if (s->longText)
            addProperty(t("Long text"), yes);
        if (s->hyperlink)
            addProperty(t("Hyperlink"), yes);
        if (s->inFilter)
            addProperty(t("In filter"), yes);
        break;
    }
    case ftNumber: {
        auto *n = static_cast<omNumberField *>(f);
        if (n->autogenerate)
            addProperty(t("Autogenerate"), yes);
        addProperty(t("Decimal places"), QString::number(n->decimals));
        addProperty(t("Initial value"), QString::number(n->defaultValue, 'g', 6));
        break;
    }
    case ftDate: {
        auto *d = static_cast<omDateField *>(f);
        if (d->inFilter) {
            addProperty(t("In filter"), yes);
            // A filterInitial of 1, 2 or 3 names today, the beginning or the end of the month; any
            // other value is shown as "empty".
            const char *initial = d->filterInitial == 1   ? "today"
                                  : d->filterInitial == 2 ? "beginning of month"
                                  : d->filterInitial == 3 ? "end of month"
                                                          : "empty";
            addProperty(t("Initial filter"), t(initial));
            if (d->filterOffset != 0)
                addProperty(t("Offset"), QString::number(d->filterOffset));
        }
        break;
    }
    case ftSwitch: {
        auto *r = static_cast<omRadioField *>(f);
        addProperty(t("Values"), r->variants.join(QLatin1String(", ")));
        if (r->inFilter) {
            addProperty(t("In filter"), yes);
            // With no initial filter value stored, the first variant is shown, unless there are no
            // variants.
            addProperty(t("Initial filter"), r->filterInitial.isEmpty() && !r->variants.isEmpty() ? r->variants.first()
                                                                                                   : r->filterInitial);
        }
        break;
    }
    case ftObject: {
        auto *l = static_cast<omObjLinkField *>(f);
        // A source of -1, or an id no object has, is shown as "(unknown)".
        omObject *source = l->sourceObjectId == -1 ? nullptr : objectById(l->sourceObjectId);
        addProperty(t("Object"), source ? source->name : t("(unknown)"));
        if (!l->defaultValue.isEmpty())
            addProperty(t("Initial value"), l->defaultValue);
        if (l->inFilter) {
            addProperty(t("In filter"), yes);
            addProperty(t("Initial filter"), l->filterInitial);
        }
        break;
    }
    default: break;
    }
}

void sdiObjects::objectContextMenu(const QPoint &pos)
{
    QListWidgetItem *item = ui->listObj->itemAt(pos);
    if (!item)
        return;
    // The menu is disabled for object 0, so it can never be deleted from here; exec blocks until
    // the menu closes.
    objectMenu->setEnabled(item->data(Qt::UserRole).toInt() != 0);
    objectMenu->exec(ui->listObj->viewport()->mapToGlobal(pos));
}

// The names in list order, given to the dialog as the names already in use.
QStringList sdiObjects::objectNames() const
{
    QStringList names;
    for (omObject *o : objects)
        names << o->name;
    return names;
}

// --- changes --------------------------------------------------------------------

void sdiObjects::createObject()
{
    // The dialog stays a child of this page after exec; the destructor deletes any that are still
    // here.
    auto *dialog = new modalObjList(this, m_host->translator(), objectNames(), true);
    connect(dialog, &modalObjList::SaveObject, this, &sdiObjects::saveObj);
    dialog->exec();
}

void sdiObjects::editObject()
{
    omObject *o = objectById(selectedObjectId);
    if (!o)
        return;
    auto *dialog = new modalObjList(this, m_host->translator(), objectNames(), false);
    connect(dialog, &modalObjList::SaveObject, this, &sdiObjects::saveEditedObj);
    dialog->loadObject(*o, selectedFieldName);
    dialog->exec();
}

void sdiObjects::createTemplate()
{
    omObject *o = objectById(selectedObjectId);
    if (!o)
        return;
    // A window host sets up the template dialog from itself; any other host gets the Word and
    // Excel versions from OfficeVersions.
    auto *window = dynamic_cast<WindowHost *>(m_host);
    auto *dialog = window ? new modalTemplate(this, window, o->name)
                          : new modalTemplate(this, m_host, OfficeVersions::wordVersion(),
                                              OfficeVersions::excelVersion(), o->name);
    connect(dialog, &modalTemplate::HtmlTemplate, this, &sdiObjects::createHtml);
    connect(dialog, &modalTemplate::WordTemplate, this, &sdiObjects::createWord);
    connect(dialog, &modalTemplate::ExcelTemplate, this, &sdiObjects::createExcel);
    dialog->exec();
}

// Under the write lock, and only on the structure this copy last read;
// null when the change cannot begin (the user has been told).
std::unique_ptr<DbTransaction> sdiObjects::beginChange()
{
    // Without a database there is no change and no box.
    QSqlDatabase *db = m_host->database();
    if (!db)
        return nullptr;
    auto change = std::make_unique<DbTransaction>(*db);
    if (!change->isOpen()) {
        m_host->showMessageBox(change->failureText(m_host->translator(), kStructureRefusedInUse), this, 0);
        m_host->showMessageBox(t("Failed to save the structure"), this, 0);
        return nullptr;
    }
    faultPoint("change-begun");
    // The structure check runs only once the write lock is held, so no other copy can change the
    // structure between the check and this change. When it fails, the transaction is dropped
    // uncommitted.
    return structureIsCurrent() ? std::move(change) : nullptr;
}

bool sdiObjects::commitChange(DbTransaction &change, const StructureDocument::Snapshot &before, int selectId)
{
    // The structure is written before the commit, so a refused commit undoes both together with
    // undoChange.
    if (writeStructureXml()) {
        faultPoint("structure-written");
        if (change.commit()) {
            faultPoint("change-committed");
            return true;
        }
        m_host->showMessageBox(change.failureText(m_host->translator(), kStructureRefusedInUse), this, 0);
    }
    undoChange(change, before, selectId);
    return false;
}

// The rollback comes first so the lock is released, then the in-memory structure goes back to the
// snapshot and the list is rebuilt with selectId selected.
void sdiObjects::undoChange(DbTransaction &change, const StructureDocument::Snapshot &before, int selectId)
{
    change.rollback();
    document.restore(before);
    fillObjectList();
    selectObject(selectId);
    m_host->showMessageBox(t("Failed to save the structure"), this, 0);
}

void sdiObjects::noteSelected(omObject *object)
{
    if (!object) {
        selectedObjectId = -1;
        return;
    }
    // An object without fields keeps the previous selectedFieldName.
    selectedObjectId = object->id;
    if (!object->fields.isEmpty())
        selectedFieldName = object->fields.first()->name;
}

void sdiObjects::selectFieldNamed(const QString &field)
{
    ui->listFields->clearSelection();
    for (int j = 0; j < ui->listFields->count(); ++j)
        if (ui->listFields->item(j)->text() == field) {
            ui->listFields->item(j)->setSelected(true);
            break;
        }
}

// Returns the list item now selected, or null when the page is not built or no item has this id.
// Without widgets, an existing id is only noted.
QListWidgetItem *sdiObjects::selectObject(int id)
{
    if (!ui) {
        if (omObject *o = objectById(id))
            noteSelected(o);
        return nullptr;
    }
    for (int i = 0; i < ui->listObj->count(); ++i) {
        QListWidgetItem *item = ui->listObj->item(i);
        if (item->data(Qt::UserRole).toInt() != id)
            continue;
        ui->listObj->clearSelection();
        item->setSelected(true);
        return item;
    }
    return nullptr;
}

void sdiObjects::saveObj(omObject object)
{
    // Each step comes after the lock and the structure check; the snapshot is taken before the
    // document is touched so undoChange can put it back.
    const std::unique_ptr<DbTransaction> change = beginChange();
    if (!change)
        return;
    QSqlDatabase *db = m_host->database();
    const StructureDocument::Snapshot before = document.snapshot();
    // A failed table creation returns before anything is appended; the transaction goes
    // uncommitted with the unique_ptr.
    if (!db_createTable(*db, object.id))
        return;
    faultPoint("table-created");
    const int shownBefore = selectedObjectId;
    auto *stored = new omObject(object);
    document.append(stored);
    // The new item is selected at once, so undoChange is given the object shown before, to select
    // again.
    addObjectItem(stored->id, stored->name, true);
    if (!stored->fields.isEmpty() && !db_addColumns(*db, stored, m_host->translator())) {
        undoChange(*change, before, shownBefore);
        return;
    }
    faultPoint("columns-added");
    if (!commitChange(*change, before, shownBefore))
        return;
    Q_EMIT StructChanged();
}

void sdiObjects::saveEditedObj(omObject edited)
{
    const std::unique_ptr<DbTransaction> change = beginChange();
    if (!change)
        return;
    QSqlDatabase *db = m_host->database();
    // An id the document no longer has ends the save with nothing changed.
    const int index = document.indexOfId(edited.id);
    if (index < 0)
        return;
    const StructureDocument::Snapshot before = document.snapshot();
    omObject *stored = objects.at(index);
    // All the fields this save removes leave the table in one rebuild.
    QStringList removed;
    // Fields are matched by id, not by name, so a renamed field keeps its column. A field with id
    // 7 that is gone from the edit becomes the column name "f7".
    for (const auto &f : stored->fields)
        if (!edited.fieldById(f->id))
            removed << QStringLiteral("f%1").arg(f->id);
    if (!removed.isEmpty()) {
        const QString error = db_deleteColumns(*db, edited.id, removed);
        if (!error.isEmpty()) {
            change->rollback(); // before the box: the lock is not held while it is open
            MessageSeam::show(MessageSeam::Critical, QStringLiteral("Database error"), error, this);
            undoChange(*change, before, edited.id);
            return;
        }
        faultPoint("column-removed");
    }
    const QString oldName = stored->name;
    auto *copy = new omObject(edited);
    // The edited copy replaces the stored object before its columns are added, since db_addColumns
    // reads its fields from that copy.
    document.replace(index, copy);
    if (!db_addColumns(*db, copy, m_host->translator())) {
        undoChange(*change, before, edited.id);
        return;
    }
    faultPoint("columns-added");
    if (!commitChange(*change, before, edited.id))
        return;
    // The template folder is renamed only after the commit, so a failed save never moves the
    // user's templates.
    if (copy->name != oldName)
        renameTemplateFolder(oldName, copy->name);

    // The list item takes the new name, and the field that was selected is selected again.
    if (QListWidgetItem *item = selectObject(copy->id)) {
        item->setText(copy->name);
        selectFieldNamed(selectedFieldName);
    }
    Q_EMIT StructChanged();
}

namespace {

// A name that stands for one entry of the current folder.
bool plainEntryName(const QString &name)
{
    // Rejects any name that would not name one entry of the current folder: "", ".", ".." and
    // anything with a slash, such as "a/b".
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

}

// Templates of an object live in a folder of the current directory named after it, and that folder
// follows a rename of the object.
void sdiObjects::renameTemplateFolder(const QString &oldName, const QString &newName)
{
    if (!plainEntryName(oldName) || !plainEntryName(newName))
        return;
    const QDir work = QDir::current();
    const QString from = work.absoluteFilePath(oldName);
    const QString to = work.absoluteFilePath(newName);
    const QFileInfo old(from);
    // A folder, or a link to one, is moved; a missing entry or a plain file means there is nothing
    // to move.
    if (!old.isDir() && !old.isSymLink())
        return; // no templates yet
    const QByteArray fromBytes = QFile::encodeName(from);
    const QByteArray toBytes = QFile::encodeName(to);
    QString why;
    // Never over an entry of the new name: its files are the user's.
    int result = ::renameat2(AT_FDCWD, fromBytes.constData(), AT_FDCWD, toBytes.constData(), RENAME_NOREPLACE);
    // When the file system or kernel cannot do renameat2 this way, an existing target is checked
    // first and reported as EEXIST; otherwise the plain rename is used.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        const QFileInfo target(to);
        if (target.exists() || target.isSymLink())
            errno = EEXIST;
        else
            result = std::rename(fromBytes.constData(), toBytes.constData());
    }
    if (result == 0)
        return;
    // EEXIST and ENOTEMPTY both mean the new name is taken; any other errno is shown as the
    // system's text.
    why = errno == EEXIST || errno == ENOTEMPTY ? t("a file or folder of that name already exists")
                                               : QString::fromLocal8Bit(std::strerror(errno));
    m_host->showMessageBox(t("The template folder %1 could not be renamed to %2: %3. Its templates stay in %1.")
                               .arg(shownPath(from), shownPath(to), why),
                           this, 0);
}

// Refuses when a link field of any other object has this object as its source; the object's own
// links do not count.
bool sdiObjects::canDeleteObject(int id, const QString &name)
{
    for (omObject *o : objects) {
        if (o->id == id)
            continue;
        for (omField *f : o->fieldsOfType(ftObject))
            if (static_cast<omObjLinkField *>(f)->sourceObjectId == id) {
                m_host->showMessageBox(
                    t("Cannot be removed: the object <b>%1</b> is used in other objects.").arg(name.toHtmlEscaped()),
                    this, 0);
                return false;
            }
    }
    return true;
}

void sdiObjects::deleteObject()
{
    omObject *o = objectById(selectedObjectId);
    // Nothing happens without a built page and a selected list item.
    if (!o || !ui || ui->listObj->selectedItems().isEmpty())
        return;
    MessageSeam::Box box;
    box.kind = MessageSeam::Question;
    box.title = t("Object deletion");
    box.text = t("Delete object <b>%1</b>?").arg(o->name.toHtmlEscaped());
    box.parent = this;
    box.buttons = QStringList{withMnemonic("Yes"), withMnemonic("No")};
    // Button 1, No, is both the default and the escape button, so only an explicit Yes, button 0,
    // goes on.
    box.defaultButton = 1;
    box.escapeButton = 1;
    if (MessageSeam::show(box) != 0)
        return;
    // References are checked before the lock is taken, so a refusal leaves the database untouched.
    if (!canDeleteObject(o->id, o->name))
        return;
    const std::unique_ptr<DbTransaction> change = beginChange();
    if (!change)
        return;
    QSqlDatabase *db = m_host->database();
    const StructureDocument::Snapshot before = document.snapshot();
    const int id = selectedObjectId;
    db_deleteTable(*db, id);
    faultPoint("table-dropped");
    // The document entry goes after the table drop, inside the same transaction, so a failed
    // commit restores both.
    document.removeAt(document.indexOfId(id));
    if (!commitChange(*change, before, id))
        return;
    selectedObjectId = -1;
    // The list item is removed only after the commit, and the last remaining object is then
    // selected.
    delete ui->listObj->selectedItems().first();
    Q_EMIT StructChanged();
    if (ui->listObj->count() > 0) {
        ui->listObj->item(ui->listObj->count() - 1)->setSelected(true);
    } else {
        ui->listFields->clear();
        ui->treeFieldDetail->clear();
        ui->lineName->clear();
        ui->lineSortDir->clear();
    }
}

// --- reordering by drag and drop ------------------------------------------------

bool sdiObjects::eventFilter(QObject *watched, QEvent *event)
{
    // Only drops on the object list's viewport are taken; every other event goes on as usual.
    if (!ui || watched != ui->listObj->viewport() || event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    drop->accept();
    // A drop from anywhere else is accepted and ignored.
    if (drop->source() == ui->listObj)
        dropAt(drop->position().toPoint());
    // Returning true keeps QListWidget from moving the item itself, so the list and the document
    // move only together in moveObject.
    return true; // the list's own drop handling never runs
}

void sdiObjects::dropAt(const QPoint &pos)
{
    buildPage();
    QListWidgetItem *target = ui->listObj->itemAt(pos);
    const QList<QListWidgetItem *> selected = ui->listObj->selectedItems();
    // Nothing moves when nothing is under the cursor or an item is dropped on itself.
    if (!target || selected.isEmpty() || target == selected.first())
        return;
    const QRect r = ui->listObj->visualItemRect(target);
    const int row = ui->listObj->row(target);
    // The lower half of the target inserts after it. With a top of 40 and a bottom of 59 the
    // height is 20, so y = 55 gives row + 1 and y = 45 gives row.
    moveObject(pos.y() > r.top() + (r.bottom() - r.top() + 1) / 2 ? row + 1 : row);
}

// row is an insertion index counted before the dragged item is taken out.
void sdiObjects::moveObject(int row)
{
    QListWidgetItem *dragged = ui->listObj->selectedItems().value(0);
    if (!dragged)
        return;
    const int from = ui->listObj->row(dragged);
    if (row == from)
        return;
    auto *item = new QListWidgetItem(dragged->text());
    item->setData(Qt::UserRole, dragged->data(Qt::UserRole));
    ui->listObj->insertItem(row, item);
    // Moving down from 1 to row 4: the copy goes to 4, the document moves 1 to 3, and the item at
    // 1 is taken. Moving up from 4 to row 1: the original shifts to 5 and is taken there, and the
    // document moves 4 to 1.
    document.move(from, from < row ? row - 1 : row);
    delete ui->listObj->takeItem(from < row ? from : from + 1);
    ui->listObj->clearSelection();
    item->setSelected(true);
    // No drop is accepted while the save runs.
    ui->listObj->setAcceptDrops(false);
    saveStructure(true);
    ui->listObj->setAcceptDrops(true);
}

// --- field paths and the progress overlay ---------------------------------------

QStringList sdiObjects::fieldPaths(omObject *object, int excludeObjectId, bool *cut) const
{
    const TemplateFieldWalk walk = walkTemplateFields(
        object, [this](int id) { return objectById(id); }, excludeObjectId);
    if (cut)
        *cut = walk.cut;
    QStringList paths;
    paths.reserve(walk.fields.size());
    for (const TemplateField &f : walk.fields)
        paths << f.displayPath;
    return paths;
}

percentProgress *sdiObjects::progressOverlay()
{
    // Made on first use as a child of the main window; without a main window it stays null and
    // callers skip it.
    if (!progress && m_mainWindow) {
        progress = new percentProgress(m_mainWindow, m_host ? m_host->translator() : nullptr);
        progress->setCancelVisible(false);
        progress->hide();
    }
    return progress;
}

void sdiObjects::showProgress()
{
    if (!progressOverlay())
        return;
    progress->resize(m_mainWindow->size());
    progress->move(0, 0);
    progress->show();
    progress->raise();
    // Posted and pending events are handled so the overlay paints before the work; user input is
    // left queued so nothing can start meanwhile.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void sdiObjects::createHtml(const QString &path, const QString &name)
{
    omObject *o = objectById(selectedObjectId);
    if (!o)
        return;
    const Translator &translator = *m_host->translator();
    // cut is set when the object has more than maxTemplateFields fields; the template is still
    // written with the first ones.
    const BlankTemplateOutline outline = BlankTemplateOutline::of(
        *o, [this](int id) { return objectById(id); }, constants, translator);
    if (outline.cut)
        m_host->showMessageBox(
            t("The object has more than %1 template fields; only the first %1 are used.").arg(maxTemplateFields),
            this, 1);
    auto *window = dynamic_cast<WindowHost *>(m_host);
    // A window host gives the export encoding from its settings; any other host writes UTF-8.
    const QString encoding = window ? window->settings().exportEncoding : QStringLiteral("UTF-8");
    if (!BlankHtmlTemplate::write(path, BlankHtmlTemplate::encoded(name, outline, translator, encoding))) {
        m_host->showMessageBox(
            t("The template file <b>%1</b> cannot be written.").arg(htmlEscape(shownPath(path))), this,
            0);
        return;
    }
    // The written file is opened with the desktop's program; a failure is reported through
    // errorBox.
    UrlOpener::openFile(QFileInfo(path).canonicalFilePath(),
                        UrlOpener::showing(t("No program was found to open %1."), errorBox()));
}

std::function<void(const QString &)> sdiObjects::errorBox()
{
    // Kept by a hand-over to the desktop, which may answer after this page has gone.
    return [page = QPointer<sdiObjects>(this)](const QString &text) {
        if (page && page->m_host)
            page->m_host->showMessageBox(text, nullptr, 0);
    };
}

void sdiObjects::createWord(const QString &path)
{
    omObject *object = objectById(selectedObjectId);
    if (!object)
        return;
    DocxWord word;
    // The overlay is shown only through showProgress, so with no main window the Word file is
    // written with no overlay.
    OverlayProgress overlay(progressOverlay(), [this] { showProgress(); });
    createBlankWord(word, &overlay, path, wordTemplateText(object), QDir::currentPath(),
                    m_host ? m_host->translator() : nullptr, errorBox());
}

QString sdiObjects::wordTemplateText(omObject *object) const
{
    return ::wordTemplateText(object, [this](int id) { return objectById(id); }, constants,
                              m_host ? m_host->translator() : nullptr);
}

void sdiObjects::createExcel(const QString &path)
{
    omObject *object = objectById(selectedObjectId);
    if (!object)
        return;
    // The folders image( and text( read from.
    QDir().mkpath(QStringLiteral(".img"));
    QDir().mkpath(QStringLiteral(".txt"));
    Translator *translator = m_host ? m_host->translator() : nullptr;
    XlsxExcelBackend excel;
    OverlayProgress overlay(progressOverlay(), [this] { showProgress(); });
    BlankExcelTemplate blank(excel, translator, &overlay);
    QString error;
    const auto cells = BlankExcelTemplate::layout(object, [this](int id) { return objectById(id); }, constants,
                                                  translator);
    // The error box appears only when a failed write gave an error text.
    if (!blank.write(path, cells, &error) && !error.isEmpty())
        MessageSeam::show(MessageSeam::Critical, t("Error"),
                          t("Unable to save file") + QLatin1Char('\n') + shownPath(path) + QLatin1Char('\n') + error);
}
