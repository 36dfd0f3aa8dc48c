/*
 * A read-only panel that shows one record of an object. The constructor builds one tab page per
 * detail tab that has fields and adds a control for each field. Each control takes a consecutive
 * column number, which is encoded in its object name. showRecord splits a record's values in
 * column order, then reads the linked record ids, writes each value into the control found by its
 * number and rebuilds the export buttons from the object's template folder. The buttons do not act
 * themselves: they emit OpenModal, DeleteRecord, ExportToHWE or GotoObj. showRecord's empty-text
 * case reads recordId, so setRecordId has to come first.
 */
#include "areaDetail.h"
#include "ColumnScroller.h"
#include "formsLog.h"
#include "Translator.h"
#include "Types.h"
#include "Settings.h"
#include "WindowHost.h"
#include "displayHelpers.h"
#include "IconCache.h"
#include "fieldControls.h"
#include "longTextEdit.h"
#include "nullDateEdit.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "templateKind.h"
#include "UrlOpener.h"
#include "ui_areaDetail.h"

#include <QDebug>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

areaDetail::areaDetail(WindowHost *mainWindow, omObject *object)
    : QWidget(mainWindow->hostWidget()), objectId(object->id), ui(new Ui::areaDetail), mainWindow(mainWindow), object(object)
{
    ui->setupUi(this);
    // Each grid belongs to one page of the form in page order. Pages are only ever removed, so a
    // page's index never goes past its grid's.
    grids = {ui->gridLayout1, ui->gridLayout2, ui->gridLayout3, ui->gridLayout4,
             ui->gridLayout5, ui->gridLayout6, ui->gridLayout7, ui->gridLayout8};
    Translator *tr = mainWindow->translator();
    QTabWidget *tabs = ui->tabs_Detail;
    tabs->setTabText(0, tr->translate(tabs->tabText(0)));
    for (QToolButton *b : {ui->btn_Edit, ui->btn_Edit2, ui->btn_Edit3, ui->btn_Edit4, ui->btn_Edit5, ui->btn_Edit6,
                           ui->btn_Edit7, ui->btn_Edit8})
        b->setText(tr->translate(QStringLiteral("Edit")));
    ui->btn_Copy->setText(tr->translate(QStringLiteral("Copy")));
    ui->btn_Delete->setText(tr->translate(QStringLiteral("Delete")));
    ui->btn_Folder->setToolTip(tr->translate(QStringLiteral("Show in Explorer")));

    // Form pages beyond the object's tab count are dropped from the end.
    while (tabs->count() > object->detailTabs.count() && tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    const QList<int> order = object->detailTabs.ordered();
    // Each page keeps its tab's real name for lookups; the tab shows it as typed.
    pageTitles.clear();
    // Page i gets the tab with the i-th id in the object's tab order.
    for (int i = 0; i < tabs->count() && i < order.size(); ++i) {
        pageTitles << object->detailTabs.value(order.at(i));
        tabs->setTabText(i, shownAsTyped(pageTitles.last()));
    }
    tabs->setCurrentIndex(0);

    // Fields by tab title; a tab id the map lacks falls to the first tab.
    const QString firstName = order.isEmpty() ? QString() : object->detailTabs.value(order.first());
    QMap<QString, QList<omField *>> byTitle;
    for (const omFieldPtr &f : object->fields) {
        // Fields keep the object's order within each tab. A field whose tab id is unknown joins
        // the first tab's list, and an empty title when the object has no tabs.
        const QString title = object->detailTabs.contains(f->tab) ? object->detailTabs.value(f->tab) : firstName;
        byTitle[title].append(f.get());
    }
    pageTakesValue = QList<bool>(tabs->count(), false);
    // The loop walks backwards: removing page p leaves every earlier page, its title and its grids
    // entry at the same index.
    for (int page = tabs->count() - 1; page >= 0; --page) {
        const QString title = pageTitles.value(page);
        // A tab with no fields is removed along with its title and flag.
        if (!byTitle.contains(title)) {
            tabs->removeTab(page);
            pageTitles.removeAt(page);
            pageTakesValue.removeAt(page);
            continue;
        }
        QGridLayout *grid = grids.at(page);
        const QList<omField *> fields = byTitle.value(title);
        bool longText = false;
        for (int row = 0; row < fields.size(); ++row) {
            omField *field = fields.at(row);
            // A caption spans both grid columns and takes no column number, so it never receives a
            // value.
            if (field->type == ftLabel) {
                auto *label = new QLabel(field->name);
                label->setTextFormat(Qt::PlainText);
                label->setObjectName(QStringLiteral("label"));
                grid->addWidget(label, row, 0, 1, 2);
                continue;
            }
            auto *hl = new QHBoxLayout;
            hl->setObjectName(QStringLiteral("hl_%1").arg(row));
            hl->setContentsMargins(0, 0, 0, 0);
            hl->setSpacing(3);
            // A page takes input only if at least one field on it added a column. A page of
            // captions or broken links stays false.
            const qsizetype columns = columnSpecs.size();
            addFieldControl(hl, field);
            if (columnSpecs.size() > columns)
                pageTakesValue[page] = true;
            fieldControls::addFieldRow(grid, row, field, hl);
            if (!field->isWide() && hl->count() > 0)
                hl->addStretch(1);
            longText = longText || field->isLongText();
        }
        // Without a long text field, an expanding spacer below the last row pushes the rows to the
        // top of the page.
        if (!longText)
            grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), fields.size() + 1,
                          0, 1, 2);
    }

    // With no value columns at all the buttons stay unconnected, and they stay disabled because
    // nothing enables them.
    if (!fieldOfColumn.isEmpty()) {
        ui->btn_Edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        ui->btn_Delete->setShortcut(QKeySequence::Delete);
        connect(ui->btn_Copy, &QToolButton::clicked, this, &areaDetail::btnCopyClicked);
        for (QToolButton *b : {ui->btn_Edit, ui->btn_Edit2, ui->btn_Edit3, ui->btn_Edit4, ui->btn_Edit5,
                               ui->btn_Edit6, ui->btn_Edit7, ui->btn_Edit8})
            connect(b, &QToolButton::clicked, this, &areaDetail::btnEditClicked);
        connect(ui->btn_Delete, &QToolButton::clicked, this, &areaDetail::btnDelClicked);
        connect(ui->btn_Folder, &QToolButton::clicked, this, &areaDetail::openObjFolder);
    }
    // The buttons stay disabled until a record id other than -1 is set.
    setButtonsEnabled(false);
}

areaDetail::~areaDetail()
{
    delete ui;
}

// Moves each page's grid out of its tab's box layout into a ColumnScroller placed at the same
// index. A grid that is no longer directly in that layout is skipped, so a page whose grid was
// already moved, or whose tab was removed, is left alone.
void areaDetail::scrollFields()
{
    QTabWidget *tabs = ui->tabs_Detail;
    for (int page = 0; page < grids.size(); ++page) {
        QGridLayout *grid = grids.at(page);
        QWidget *tab = grid->parentWidget();
        auto *column = tab ? qobject_cast<QBoxLayout *>(tab->layout()) : nullptr;
        if (!column || column->indexOf(grid) < 0 || tabs->indexOf(tab) < 0)
            continue;
        const int at = column->indexOf(grid);
        column->removeItem(grid);
        // The grid is unparented before a new widget takes it as its layout.
        grid->setParent(nullptr);
        // Made within the window: the fields keep their place in the focus order.
        auto *fields = new QWidget(tab);
        fields->setObjectName(QStringLiteral("fields_%1").arg(page + 1));
        fields->setLayout(grid);
        auto *area = new ColumnScroller(tab, QStringLiteral("scrollFields_%1").arg(page + 1));
        column->insertWidget(at, area, 1);
        area->take(fields);
    }
}

// The next column number is the count of specs so far, so columns run 0, 1, 2 … in field order
// across all pages. The control's object name is a kind prefix plus "_" plus the column, which
// findControlSetValue reads back. For example, the third value field, a date, becomes "date_2".
void areaDetail::addFieldControl(QHBoxLayout *row, omField *field)
{
    const QString spec = columnSpec(mainWindow, objectId, field);
    // A link to an object that is gone shows no value and takes no column,
    // so the columns after it stay with their own controls.
    if (spec.isEmpty())
        return;
    const int col = columnSpecs.size();
    fieldOfColumn.insert(col, field->id);
    columnSpecs.insert(col, spec);
    const QString n = QString::number(col);
    QWidget *control = nullptr;
    switch (field->type) {
    case ftString: {
        const auto *text = static_cast<omStringField *>(field);
        if (text->hyperlink) {
            auto *label = new QLabel;
            label->setObjectName(QLatin1String("label_") + n);
            label->setTextFormat(Qt::RichText);
            label->setOpenExternalLinks(true);
            control = label;
        } else if (text->longText) {
            auto *view = new longTextEdit;
            view->setObjectName(QLatin1String("text_") + n);
            view->setReadOnly(true);
            view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            control = view;
        } else {
            auto *line = new QLineEdit;
            line->setObjectName(QLatin1String("line_") + n);
            line->setEnabled(false);
            line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            control = line;
        }
        break;
    }
    case ftNumber: {
        QDoubleSpinBox *spin =
            fieldControls::numberSpin(QLatin1String("dspin_") + n, static_cast<omNumberField *>(field)->decimals);
        spin->setEnabled(false);
        spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        control = spin;
        break;
    }
    case ftDate: {
        nullDateEdit *edit = fieldControls::dateEdit(QLatin1String("date_") + n);
        edit->setEnabled(false);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        edit->clearDate();
        control = edit;
        break;
    }
    case ftSwitch: {
        auto *line = new QLineEdit;
        line->setObjectName(QLatin1String("radio_") + n);
        line->setEnabled(false);
        control = line;
        break;
    }
    case ftObject: {
        // The link's steps without the last one become the spec for the linked record's id, filed
        // under the same column. showRecord expects these ids after all the column values.
        QStringList steps = spec.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts);
        if (!steps.isEmpty()) {
            steps.removeLast();
            linkIdSpecs.insert(col, steps.join(QLatin1String(sep::Cell)));
        }
        auto *holder = new QWidget;
        holder->setObjectName(QLatin1String("goto_") + n);
        holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *inner = new QHBoxLayout(holder);
        inner->setObjectName(QStringLiteral("innerHL"));
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        auto *line = new QLineEdit;
        line->setObjectName(QLatin1String("line_") + n);
        line->setEnabled(false);
        inner->addWidget(line, 1);
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("frameCombo"));
        auto *vl = new QVBoxLayout(frame);
        vl->setContentsMargins(0, 0, 0, 0);
        auto *go = new QPushButton;
        // The name "sel_Goto_<column>_<source object id>" is what gotoObjForm splits to find its
        // target.
        go->setObjectName(QStringLiteral("sel_Goto_%1_%2").arg(col).arg(static_cast<omObjLinkField *>(field)->sourceObjectId));
        go->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(go, &QPushButton::clicked, this, &areaDetail::gotoObjForm);
        vl->addWidget(go);
        inner->addWidget(frame);
        control = holder;
        break;
    }
    // Other field types keep their column but get no control, so findControlSetValue logs "control
    // not found" for them.
    default:
        break;
    }
    if (control)
        row->addWidget(control, 1);
}

// -1 means no record.
void areaDetail::setRecordId(int id)
{
    recordId = id;
    setButtonsEnabled(id != -1);
}

void areaDetail::setButtonsEnabled(bool on)
{
    for (QToolButton *b : {ui->btn_Edit, ui->btn_Copy, ui->btn_Delete, ui->btn_Edit2, ui->btn_Edit3, ui->btn_Edit4,
                           ui->btn_Edit5, ui->btn_Edit6, ui->btn_Edit7, ui->btn_Edit8})
        b->setEnabled(on);
}

void areaDetail::showRecord(const QString &values)
{
    // The answer is the empty text both for no record and for a record whose
    // one value is empty: the record asked for tells them apart.
    if (values.isEmpty() && recordId == -1) {
        clearValues();
        return;
    }
    // Splitting the empty text gives one empty part, which fits a record with a single column.
    const QStringList parts = values.split(QLatin1String(sep::Cell));
    // There must be one part per column plus one per link id; for example, 3 columns and 1 link
    // need 4 parts. Any other count clears the panel instead of misplacing values.
    if (parts.size() != columnSpecs.size() + linkIdSpecs.size()) {
        clearValues();
        return;
    }
    setButtonsEnabled(true);
    int i = 0;
    // Parts are consumed in column key order, then in link column order, which matches the order
    // the specs were built in.
    for (auto it = columnSpecs.cbegin(); it != columnSpecs.cend(); ++it)
        findControlSetValue(it.key(), parts.at(i++));
    for (auto it = linkIdSpecs.cbegin(); it != linkIdSpecs.cend(); ++it) {
        bool ok = false;
        const int id = parts.at(i++).toInt(&ok);
        // An id that is not a number is stored as -1, which gotoObjForm treats as having no record
        // to go to.
        linkedRecordIds.insert(it.key(), ok ? id : -1);
    }
    // The templates are listed again for every record shown.
    loadTemplates();
}

void areaDetail::clearValues()
{
    setButtonsEnabled(false);
    for (auto it = columnSpecs.cbegin(); it != columnSpecs.cend(); ++it)
        findControlSetValue(it.key(), QString());
}

QWidget *areaDetail::findControl(const QString &col) const
{
    for (QGridLayout *grid : grids)
        if (QWidget *w = fieldControls::findInGrid(grid, col))
            return w;
    return nullptr;
}

void areaDetail::findControlSetValue(int col, const QString &value)
{
    // The control is looked up by its column number across every page's grid.
    QWidget *control = findControl(QString::number(col));
    if (!control) {
        qCDebug(lcForms) << "control not found:" << col;
        return;
    }
    const QString name = control->objectName();
    if (name.startsWith(QLatin1String("dspin"))) {
        // Text that is not a number gives 0.
        static_cast<QDoubleSpinBox *>(control)->setValue(value.toDouble());
    } else if (name.startsWith(QLatin1String("date"))) {
        // No date (0, empty, not a day) shows as empty text rather than as
        // the previous record's date.
        auto *edit = static_cast<nullDateEdit *>(control);
        edit->setDay(value);
        // The display format is set again on each value, so the current date format setting takes
        // effect.
        edit->setDisplayFormat(dateFormat());
        edit->adjustSize();
    } else if (name.startsWith(QLatin1String("radio"))) {
        auto *line = static_cast<QLineEdit *>(control);
        line->clear();
        bool ok = false;
        const int index = value.toInt(&ok);
        // A switch value is an index into the field's variants. A value that is not a number, is
        // negative or is out of range leaves the line empty.
        const auto *field = omObject::fieldById(object, fieldOfColumn.value(col, -1));
        if (ok && index >= 0 && field && field->type == ftSwitch) {
            const QStringList &variants = static_cast<const omRadioField *>(field)->variants;
            if (index < variants.size())
                line->setText(variants.at(index));
        }
    } else if (name.startsWith(QLatin1String("line"))) {
        auto *line = static_cast<QLineEdit *>(control);
        line->setText(value);
        // Setting the cursor to 0 shows the start of a value longer than the field.
        line->setCursorPosition(0);
    } else if (name.startsWith(QLatin1String("goto"))) {
        if (auto *line = control->findChild<QLineEdit *>()) {
            line->setText(displayText(mainWindow, value, omObject::fieldById(object, fieldOfColumn.value(col, -1))));
            line->setCursorPosition(0);
        }
    } else if (name.startsWith(QLatin1String("text"))) {
        static_cast<longTextEdit *>(control)->setValue(value);
    } else if (name.startsWith(QLatin1String("label"))) {
        static_cast<QLabel *>(control)->setText(fieldControls::hyperlinkHtml(value));
    } else {
        qCDebug(lcForms) << "areaDetail::findControlSetValue NOT FOUND";
    }
}

void areaDetail::showFirstTab()
{
    ui->tabs_Detail->setCurrentIndex(0);
}

// Finds the tab id whose name equals the page's title. If no name matches it returns 0; a page out
// of range has an empty title, so it matches only a tab with an empty name.
int areaDetail::tabCodeOfPage(int page) const
{
    const QString title = pageTitles.value(page);
    for (int id : object->detailTabs.ordered())
        if (object->detailTabs.value(id) == title)
            return id;
    return 0;
}

int areaDetail::firstInputPage() const
{
    // This falls back to page 0 when no page takes input.
    const int page = int(pageTakesValue.indexOf(true));
    return page < 0 ? 0 : page;
}

int areaDetail::currentTabCode() const
{
    // A page of captions only has nothing to edit: its editor would take no input.
    const int page = ui->tabs_Detail->currentIndex();
    return tabCodeOfPage(pageTakesValue.value(page) ? page : firstInputPage());
}

int areaDetail::firstTabCode() const
{
    return tabCodeOfPage(firstInputPage());
}

void areaDetail::showFirstInputTab()
{
    ui->tabs_Detail->setCurrentIndex(firstInputPage());
}

// Moves to the next page that takes input and asks for its editor. It returns false, leaving the
// current page unchanged, when no later page takes input. A forRecordId of -1 means this panel's
// own record.
bool areaDetail::editNextTab(int forRecordId)
{
    QTabWidget *tabs = ui->tabs_Detail;
    // Pages of captions only are passed over: they take nothing.
    int next = tabs->currentIndex() + 1;
    while (next < tabs->count() && !pageTakesValue.value(next))
        ++next;
    if (next >= tabs->count())
        return false;
    tabs->setCurrentIndex(next);
    Q_EMIT OpenModal(objectId, forRecordId == -1 ? recordId : forRecordId, currentTabCode(), true, false);
    return true;
}

void areaDetail::btnEditClicked()
{
    // Edit and Copy emit the same request and differ only in the last flag, which is true for
    // Copy.
    Q_EMIT OpenModal(objectId, recordId, currentTabCode(), false, false);
}

void areaDetail::btnCopyClicked()
{
    Q_EMIT OpenModal(objectId, recordId, currentTabCode(), false, true);
}

void areaDetail::btnDelClicked()
{
    Q_EMIT DeleteRecord(recordId);
}

// Rebuilds the export buttons from the files in the object's folder under the current directory,
// one button per file with an offered suffix. Doc and xls need a version above 0; docx and xlsx
// need one above 11.
void areaDetail::loadTemplates()
{
    struct Kind {
        const char *suffix;
        const char *icon;
        void (areaDetail::*slot)();
        bool offered;
    };
    const Kind kinds[] = {
        {"html", ":/img/img/html.png", &areaDetail::templateHtmlClicked, true},
        {"doc", ":/img/img/word.png", &areaDetail::templateWordClicked, mainWindow->wordVersion() > 0},
        {"docx", ":/img/img/word2.png", &areaDetail::templateWord2Clicked, mainWindow->wordVersion() > 11},
        {"xls", ":/img/img/excel.png", &areaDetail::templateExcelClicked, mainWindow->excelVersion() > 0},
        {"xlsx", ":/img/img/excel2.png", &areaDetail::templateExcel2Clicked, mainWindow->excelVersion() > 11},
    };
    // The buttons to show, each as its kind and template file.
    QList<QPair<const Kind *, QFileInfo>> shown;
    QDir dir = QDir::current();
    if (dir.cd(object->name)) {
        // Files are sorted by name, ignoring case. Each file takes the first offered kind with its
        // lower-cased suffix; a file whose kind is not offered gets no button.
        for (const QFileInfo &file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (templateKindOf(file.suffix()) == TemplateKind::None)
                continue;
            const QString suffix = file.suffix().toLower();
            for (const Kind &kind : kinds)
                if (kind.offered && suffix == QLatin1String(kind.suffix)) {
                    shown.append({&kind, file});
                    break;
                }
        }
    }
    const int iconSize = mainWindow->settings().toolIconSize;
    // Every record shown lists the folder again; the buttons stay while the
    // same templates are there to show.
    QStringList listing{QString::number(iconSize)};
    for (const auto &button : shown)
        listing << QLatin1String(button.first->suffix) + QLatin1Char('|') + button.second.absoluteFilePath();
    if (templatesListed && listing == templateListing)
        return;
    templatesListed = true;
    templateListing = listing;

    QLayout *lay = ui->layTemplate;
    // Every item is taken out, including the last stretch, and its widget is deleted.
    while (QLayoutItem *item = lay->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[kind, file] : shown) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("tool_"));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(IconCache::icon(QLatin1String(kind->icon)));
        button->setIconSize(QSize(iconSize, iconSize));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setText(shownAsTyped(file.completeBaseName()));
        // The export takes the template by this path, never by the text,
        // which carries doubled "&" and a desktop theme's accelerator marks.
        button->setProperty(templatePathProperty, file.absoluteFilePath());
        // Each kind's slot leads to templateClicked, which reads only the path property.
        connect(button, &QToolButton::clicked, this, kind->slot);
        lay->addWidget(button);
    }
    // The left margin is 3 only when there are buttons, so an empty column takes no space.
    lay->setContentsMargins(shown.isEmpty() ? 0 : 3, 0, 0, 0);
    static_cast<QVBoxLayout *>(lay)->addStretch(1);
}

void areaDetail::templateClicked()
{
    // sender() is the clicked button; a call from anything other than a QToolButton is ignored.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (button)
        Q_EMIT ExportToHWE(button->property(templatePathProperty).toString(), objectId, recordId);
}

void areaDetail::templateHtmlClicked() { templateClicked(); }
void areaDetail::templateWordClicked() { templateClicked(); }
void areaDetail::templateWord2Clicked() { templateClicked(); }
void areaDetail::templateExcelClicked() { templateClicked(); }
void areaDetail::templateExcel2Clicked() { templateClicked(); }

void areaDetail::gotoObjForm()
{
    // The button name "sel_Goto_3_12" splits into four parts: column 3 and linked object 12.
    const QStringList parts = sender() ? sender()->objectName().split(QLatin1Char('_'), Qt::SkipEmptyParts)
                                       : QStringList();
    if (parts.size() != 4)
        return;
    bool okObject = false, okCol = false;
    const int linkedObjectId = parts.at(3).toInt(&okObject);
    const int col = parts.at(2).toInt(&okCol);
    if (!okObject || linkedObjectId <= 0 || !okCol)
        return;
    // The jump happens only when showRecord stored a record id above 0 for that column.
    const int linkedRecordId = linkedRecordIds.value(col, -1);
    if (linkedRecordId > 0)
        Q_EMIT GotoObj(linkedObjectId, linkedRecordId);
}

// Creates the object's folder in the current directory if it is missing, then opens it. If the
// folder can be neither made nor entered, the current directory itself is opened.
void areaDetail::openObjFolder()
{
    QDir dir = QDir::current();
    if (!dir.exists(object->name))
        dir.mkdir(object->name);
    dir.cd(object->name);
    UrlOpener::openFile(dir.absolutePath(), mainWindow->handOverFailed());
}
