/*
 * Shows an object's records in a table. The constructor splits the fields into list columns and
 * hidden fields, each with its column spec, and fillList reads one list section of an answer into
 * areaListModel. selectedId tracks the record under the selection and is reported through
 * SelRecordChanged. Creating, deleting, opening, export and import leave as signals. While
 * fillList runs, the loading flag keeps its own selection changes from counting as user choices;
 * fillList then reports once, with false.
 */
#include "areaList.h"
#include "ui_areaList.h"

#include "MessageBoxes.h"
#include "Translator.h"
#include "WindowHost.h"
#include "protocolText.h"
#include "Types.h"
#include "areaListDelegate.h"
#include "areaListModel.h"
#include "cmn.h"
#include "ctrlPopup.h"
#include "RowOpenKeys.h"
#include "displayHelpers.h"
#include "omObjLinkField.h"
#include "omObject.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QByteArrayView>
#include <QTableView>

namespace {

// Where the rows part, from `from` on, stops holding only row separators.
qsizetype afterRowSeparators(QByteArrayView text, qsizetype from)
{
    // Steps over consecutive element separators. When `from` sits on two separators followed by
    // text, the result is `from` plus twice the separator's size.
    const QByteArrayView element(sep::Element);
    while (from + element.size() <= text.size() && text.sliced(from, element.size()) == element)
        from += element.size();
    return from;
}

}

areaList::areaList(WindowHost *mainWindow, omObject *object)
    : QWidget(mainWindow->hostWidget()), ui(new Ui::areaList), mainWindow(mainWindow), object(object),
      model(new areaListModel(this))
{
    ui->setupUi(this);
    objectId = object->id;
    ui->tbl_List->setModel(model);
    ui->tbl_List->setItemDelegate(new areaListDelegate(model, ui->tbl_List));
    ui->tab_List->setTabText(0, shownAsTyped(object->name));
    // The three buttons' designer texts serve as translation keys.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(ui->btn_Create), static_cast<QAbstractButton *>(ui->btn_Export),
                               static_cast<QAbstractButton *>(ui->btn_Import)})
        b->setText(mainWindow->translator()->translate(b->text()));
    if (!object->importExportButtons) {
        ui->btn_Export->hide();
        ui->btn_Import->hide();
    }

    QStringList headers;
    QList<Qt::Alignment> alignments;
    // visibleFields, visibleFieldIds, visibleColumnSpecs, headers and alignments grow together, so
    // model column n is visibleFields[n]. Fields left out of the list, except captions, go to the
    // hidden lists.
    for (const omFieldPtr &f : object->fields) {
        omField *field = f.get();
        const QString spec = columnSpec(mainWindow, object->id, field);
        if (field->inList) {
            headers << field->name;
            visibleFields << field;
            visibleFieldIds << field->id;
            visibleColumnSpecs << spec;
            if (field->type == ftObject) {
                // A link whose object is gone keeps its text but takes no alignment of its own.
                const omObject *linked
                    = mainWindow->objectById(static_cast<omObjLinkField *>(field)->sourceObjectId);
                alignments << (linked ? fieldAlignment(field, linked) : Qt::Alignment());
            } else {
                alignments << fieldAlignment(field, nullptr);
            }
        } else if (field->type != ftLabel) {
            hiddenFieldIds << field->id;
            hiddenColumnSpecs << spec;
        }
    }
    model->setColumns(headers, alignments);
    ui->tbl_List->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tbl_List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are chosen whole: Tab moving between a row's cells showed
    // nothing and kept the keyboard in the list; it goes on to the next control.
    ui->tbl_List->setTabKeyNavigation(false);

    // With no list column the table gets no menu, shortcut or signal connections, and Create is
    // disabled.
    if (visibleFields.isEmpty()) {
        ui->btn_Create->setEnabled(false);
        return;
    }
    contextMenu = new QMenu(this);
    connect(contextMenu->addAction(mainWindow->translator()->withMnemonic(QStringLiteral("Delete"))), &QAction::triggered, this, &areaList::deleteOne);
    connect(contextMenu->addAction(mainWindow->translator()->withMnemonic(QStringLiteral("Delete all"))), &QAction::triggered, this, &areaList::deleteAll);
    ui->btn_Create->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(ui->btn_Create, &QToolButton::clicked, this, &areaList::btnCreateClicked);
    connect(ui->btn_Export, &QToolButton::clicked, this, &areaList::Export);
    connect(ui->btn_Import, &QToolButton::clicked, this, &areaList::Import);
    connect(ui->tbl_List, &QWidget::customContextMenuRequested, this, &areaList::listContextMenu);
    connect(ui->tbl_List->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &areaList::listSelectionChanged);
    connect(ui->tbl_List, &QAbstractItemView::doubleClicked, this, &areaList::listItemDoubleClicked);
    // The keys RowOpenKeys installs open a row just as a double-click does.
    connect(RowOpenKeys::install(ui->tbl_List), &RowOpenKeys::opened, this, &areaList::listItemDoubleClicked);
}

areaList::~areaList()
{
    delete ui;
}

QTableView *areaList::table() const
{
    return ui->tbl_List;
}

// Returns how much wider and taller the view must be to show every row and column without
// scrolling, or zero. For example, a frame of 1 and 300 pixels of columns with no row header need
// 302; a view 250 wide lacks 52.
QSize areaList::lackingSize() const
{
    const QTableView *view = ui->tbl_List;
    const QHeaderView *rows = view->verticalHeader();
    const QHeaderView *columns = view->horizontalHeader();
    const int frame = 2 * view->frameWidth();
    int width = frame + (rows->isVisible() ? rows->width() : 0) + columns->length();
    const int height = frame + (columns->isVisible() ? columns->height() : 0) + rows->length();
    // Rows taller than the list bring the vertical scroll bar, whose width
    // the columns then lack.
    if (height > view->height() && view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width += view->verticalScrollBar()->sizeHint().width();
    return QSize(qMax(0, width - view->width()), qMax(0, height - view->height()));
}

QString areaList::translated(const char *key) const
{
    return mainWindow->translator()->translate(QString::fromUtf8(key));
}

// Reads the list section answer[from, to) and returns where it ends, that is at its first item
// separator or at `to`.
qsizetype areaList::fillList(const QByteArray &answer, qsizetype from, qsizetype to, int selectId, bool notify)
{
    QTableView *view = ui->tbl_List;
    // Rows are as tall as a line edit in the current font and style.
    ui->widget4height->adjustSize();
    view->verticalHeader()->setDefaultSectionSize(ui->widget4height->height());

    // "L|;total|;rows": exactly three parts; the first two are short.
    const QByteArrayView section(answer.constData() + from, to - from);
    const QByteArrayView part(sep::Part), item(sep::Item);
    const qsizetype first = separatorIndex(section, part);
    const qsizetype second = first < 0 ? -1 : separatorIndex(section, part, first + part.size());
    auto sectionEnd = [&]() {
        const qsizetype end = separatorIndex(section, item);
        return from + (end < 0 ? section.size() : end);
    };
    // A section with fewer than two part separators, or with an item separator inside its first
    // two parts, blanks the rows and returns without a SelRecordChanged.
    if (second < 0 || separatorIndex(section.first(second), item) >= 0) {
        model->blankRows();
        return sectionEnd();
    }
    bool ok = false;
    // Non-numeric text gives a total of 0.
    totalCount = section.sliced(first + part.size(), second - first - part.size()).toByteArray().toInt(&ok);
    if (!ok)
        totalCount = 0;

    const qsizetype rowsFrom = from + second + part.size();
    // rowsFrom is where the third part starts. rowText skips the leading row separators only to
    // tell an empty rows part apart.
    const qsizetype rowText = from + afterRowSeparators(section, second + part.size());
    // A broken link's column was not asked for: it shows an empty cell.
    QList<bool> answered;
    // An empty spec marks a column that was not asked for.
    for (const QString &spec : qAsConst(visibleColumnSpecs))
        answered << !spec.isEmpty();
    model->setAnsweredColumns(answered);
    std::vector<CellFormat> formats;
    formats.reserve(size_t(visibleFields.size()));
    for (const omField *field : qAsConst(visibleFields))
        formats.emplace_back(mainWindow, field);

    loading = true;
    if (rowText >= to || QByteArrayView(answer).sliced(rowText).startsWith(item)) {
        // No row: the third part holds row separators only.
        const qsizetype end = sectionEnd();
        model->fill(answer, rowsFrom, rowsFrom, std::move(formats));
        selectedId = -1;
        loading = false;
        // The record asked for cannot be shown under the current filter. SelRecordChanged(-1,
        // false) follows.
        if (selectId != -1 && notify)
            showOutOfFilterNotice();
        updateCounter();
        Q_EMIT SelRecordChanged(selectedId, false);
        return end;
    }

    // Hiding the table sends the keyboard on to the next control; it comes back.
    const bool hadFocus = view->hasFocus();
    // Hidden and frozen while the model fills, so the rows are not repainted one at a time.
    view->setUpdatesEnabled(false);
    view->hide();
    bool strayPart = false;
    const qsizetype end = model->fill(answer, rowsFrom, to, std::move(formats), &strayPart);
    if (strayPart)
        model->blankRows();
    updateCounter();
    selectedId = -1;
    // selectRow fires listSelectionChanged, which updates selectedId but does not emit, because
    // loading is still set.
    const int row = selectId == -1 ? -1 : model->rowOfRecord(selectId);
    if (row >= 0)
        selectRow(row);
    view->setUpdatesEnabled(true);
    view->show();
    if (hadFocus)
        view->setFocus(Qt::OtherFocusReason);
    // When the asked record is absent, or none was asked, the first row is chosen. The notice
    // appears only when a record had been asked for.
    if (!view->selectionModel()->hasSelection()) {
        selectRow(0);
        if (selectId != -1 && notify)
            showOutOfFilterNotice();
    }
    if (view->currentIndex().isValid())
        view->scrollTo(view->currentIndex());
    loading = false;
    Q_EMIT SelRecordChanged(selectedId, false);
    return end;
}

// Unfilled rows cannot be selected, so the selection, and selectedId with it, can stay empty.
void areaList::selectRow(int row)
{
    QTableView *view = ui->tbl_List;
    const QModelIndex index = model->index(row, 0);
    if (!model->isFilled(row))
        return; // an empty row cannot be selected
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void areaList::showOutOfFilterNotice()
{
    auto *notice = new ctrlPopup(this, translated("Record is out of filter range."), true);
    notice->exec();
}

void areaList::updateCounter()
{
    const int rows = model->rowCount();
    // For example, "50 of 1200": the rows loaded against the total the answer gave. Export is
    // disabled when no rows are loaded.
    ui->labelRecCount->setText(translated("%1 of %2").arg(QString::number(rows), QString::number(totalCount)));
    ui->btn_Export->setEnabled(rows > 0);
}

QString areaList::sortSpec() const
{
    const omField *main = object->fieldById(object->mainFieldId());
    const QString number = main && main->type == ftNumber ? QStringLiteral("1") : QStringLiteral("0");
    // The main field's number flag, its id and the direction, joined by ":". A numeric main field
    // 4 sorted ascending gives "1:4:ASC".
    return QStringLiteral("%2%1%3%1%4")
        .arg(QStringLiteral(":"), number, QString::number(object->mainFieldId()),
             object->sortAscending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
}

void areaList::btnCreateClicked()
{
    // Record id -1 asks for a new record, on tab 0.
    Q_EMIT OpenModal(objectId, -1, 0, false, false);
}

void areaList::deleteOne()
{
    Q_EMIT DeleteRecord(selectedId);
}

void areaList::deleteAll()
{
    if (!MessageBoxes::askYesNo(mainWindow->translator(), translated("Records deletion"), translated("Delete visible records?"), this))
        return;
    // One text, written as it grows: a million ids make no list of texts.
    QString ids;
    // Reserves about eight characters per row.
    ids.reserve(qsizetype(model->rowCount()) * 8);
    // Unfilled rows are skipped, and nothing is emitted when no row holds a record.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->isFilled(row))
            continue;
        if (!ids.isEmpty())
            ids += QLatin1String(", ");
        ids += QString::number(model->recordId(row));
    }
    if (!ids.isEmpty())
        Q_EMIT DeleteRecords(ids);
}

void areaList::listItemDoubleClicked(const QModelIndex &index)
{
    // Unfilled rows do not open. selectedId is set before the signal so the receiver sees the same
    // record.
    if (!model->isFilled(index.row()))
        return;
    selectedId = model->recordId(index.row());
    Q_EMIT DoubleClick(selectedId);
}

void areaList::listSelectionChanged()
{
    const QModelIndexList rows = ui->tbl_List->selectionModel()->selectedRows();
    // The first selected row wins. SelRecordChanged(true) is sent only outside fillList and only
    // for a real record.
    selectedId = rows.isEmpty() ? -1 : model->recordId(rows.first().row());
    if (!loading && selectedId != -1)
        Q_EMIT SelRecordChanged(selectedId, true);
}

void areaList::listContextMenu(const QPoint &pos)
{
    // The menu opens only over a cell.
    if (!ui->tbl_List->indexAt(pos).isValid())
        return;
    contextMenu->exec(ui->tbl_List->viewport()->mapToGlobal(pos));
}
