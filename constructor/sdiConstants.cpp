/*
 * Lists named constants in a two-column name/value table mirroring the hash it is given, in name
 * order. Create and Edit open modalConst, whose SaveConst reaches addConst or editConst; these
 * change the hash, emit ConstChanged(true) and bring the table up to date, and Delete asks before
 * removing. Rows are found by their name column through rowOfName. The translator comes from the
 * parent when it is an EngineHost, and is null otherwise.
 */
#include "sdiConstants.h"
#include "ui_sdiConstants.h"

#include "EngineHost.h"
#include "MessageSeam.h"
#include "RowOpenKeys.h"
#include "Translator.h"
#include "modalConst.h"

#include <QHeaderView>
#include <QStringList>
#include <algorithm>

namespace {
// The table grows in steps, not row by row.
const int rowStep = 100;
}

sdiConstants::sdiConstants(QWidget *parent, QHash<QString, QString> *constants)
    : QWidget(parent), mainWindow(dynamic_cast<EngineHost *>(parent)), constants(constants),
      ui(new Ui::sdiConstants)
{
    ui->setupUi(this);

    QTableWidget *table = ui->tbl_Const;
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({translated("Name"), translated("Value")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Row height follows the laid-out height of widget4height.
    ui->widget4height->adjustSize();
    table->verticalHeader()->setDefaultSectionSize(ui->widget4height->height());

    fillTable();

    ui->btn_Create->setText(translated("Create"));
    ui->btn_Edit->setText(translated("Edit"));
    ui->btn_Del->setText(translated("Delete"));
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->tabConstants), translated("Constants"));

    connect(ui->btn_Create, &QToolButton::clicked, this, &sdiConstants::createConstClicked);
    connect(ui->btn_Edit, &QToolButton::clicked, this, &sdiConstants::editConstClicked);
    connect(ui->btn_Del, &QToolButton::clicked, this, &sdiConstants::deleteConstClicked);
    connect(table, &QTableWidget::doubleClicked, this, &sdiConstants::editConstClicked);

    // By keyboard as in the browse list: Tab leaves the table, Enter or F2
    // opens the current row, Insert creates, Delete deletes (after the question).
    table->setTabKeyNavigation(false);
    connect(RowOpenKeys::install(table, true), &RowOpenKeys::opened, this, &sdiConstants::editConstClicked);
    ui->btn_Create->setShortcut(QKeySequence(Qt::Key_Insert));
    ui->btn_Del->setShortcut(QKeySequence::Delete);
}

sdiConstants::~sdiConstants()
{
    delete ui;
}

Translator *sdiConstants::translator() const
{
    return mainWindow ? mainWindow->translator() : nullptr;
}

QString sdiConstants::withMnemonic(const char *key) const
{
    return ::withMnemonic(translator(), QString::fromUtf8(key));
}

QString sdiConstants::translated(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    Translator *t = translator();
    return translate(t, k);
}

// Rows in name order: UTF-16 code units, case-sensitive, whatever the locale
// (the hash itself has no stable order).
void sdiConstants::fillTable()
{
    QTableWidget *table = ui->tbl_Const;
    table->clearContents();
    table->clearSelection();
    // Rows are added 100 at a time and trimmed at the end: 250 constants give 100, 200, then 300
    // rows, then 250. An empty hash leaves no rows.
    table->setRowCount(rowStep);

    QStringList names = constants->keys();
    std::sort(names.begin(), names.end());
    for (int r = 0; r < names.size(); ++r) {
        if (r >= table->rowCount())
            table->setRowCount(table->rowCount() + rowStep);
        auto *nameItem = new QTableWidgetItem(names.at(r));
        table->setItem(r, 0, nameItem);
        table->setItem(r, 1, new QTableWidgetItem(constants->value(names.at(r))));
        if (r == 0)
            table->setCurrentItem(nameItem);
    }
    table->setRowCount(names.size());
    updateButtons();
}

void sdiConstants::updateButtons()
{
    // Edit and Delete follow the selection, not the current cell.
    const bool selected = !ui->tbl_Const->selectedItems().isEmpty();
    ui->btn_Edit->setEnabled(selected);
    ui->btn_Del->setEnabled(selected);
}

void sdiConstants::createConstClicked()
{
    auto *dialog = new modalConst(this, translator());
    connect(dialog, qOverload<const QString &, const QString &, const QString &>(&modalConst::SaveConst), this,
            [this](const QString &name, const QString &value, const QString &) { addConst(name, value); });
    dialog->exec();
}

void sdiConstants::editConstClicked()
{
    QTableWidget *table = ui->tbl_Const;
    const int row = table->currentRow();
    QTableWidgetItem *nameItem = table->item(row, 0);
    QTableWidgetItem *valueItem = table->item(row, 1);
    // Nothing opens without a current row holding both items.
    if (!nameItem || !valueItem)
        return;
    auto *dialog = new modalConst(this, translator());
    dialog->setConst(nameItem->text(), valueItem->text());
    dialog->setTakenNames(constants->keys());
    connect(dialog, &modalConst::SaveConst, this, &sdiConstants::editConst);
    dialog->exec();
}

void sdiConstants::deleteConstClicked()
{
    QTableWidget *table = ui->tbl_Const;
    const int row = table->currentRow();
    QTableWidgetItem *nameItem = table->item(row, 0);
    if (!nameItem)
        return;

    MessageSeam::Box box;
    box.kind = MessageSeam::Question;
    box.title = translated("Constant deletion");
    box.text = translated("Delete this constant?");
    box.parent = this;
    box.buttons = QStringList{withMnemonic("Yes"), withMnemonic("No")};
    // Button 1 is No, so Enter declines; only an answer of 0 (Yes) deletes.
    box.defaultButton = 1;
    if (MessageSeam::show(box) != 0)
        return;

    constants->remove(nameItem->text());
    table->removeRow(row);
    if (table->rowCount() > 0) {
        // The row below takes the current place, or the new last row: deleting row 4 of 5 leaves 4
        // rows and makes row 3 current.
        const int next = std::min(row, table->rowCount() - 1);
        table->setCurrentCell(next, 0);
        table->selectRow(next);
    }
    Q_EMIT ConstChanged(true);
    updateButtons();
}

void sdiConstants::addConst(const QString &name, const QString &value)
{
    constants->insert(name, value);
    Q_EMIT ConstChanged(true);
    // Refilling re-sorts, so the new constant lands at its place by name and is then made current.
    fillTable();
    setCurrentName(name);
}

void sdiConstants::setCurrentName(const QString &name)
{
    const int row = rowOfName(name);
    if (row >= 0)
        ui->tbl_Const->setCurrentCell(row, 0);
}

// Only the name column names a constant: a value equal to the name does not count.
int sdiConstants::rowOfName(const QString &name) const
{
    const QTableWidget *table = ui->tbl_Const;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, 0);
        if (item && item->text() == name)
            return r;
    }
    return -1;
}

void sdiConstants::editConst(const QString &name, const QString &value, const QString &oldName)
{
    QTableWidget *table = ui->tbl_Const;
    const int row = rowOfName(oldName);
    // An old name not in the table changes neither the hash nor the table.
    if (row < 0)
        return;

    // The dialog refuses a rename onto another constant; should one arrive
    // anyway, the other row would show a stale value, so refill instead.
    const bool merges = name != oldName && constants->contains(name);
    constants->remove(oldName);
    constants->insert(name, value);
    Q_EMIT ConstChanged(true);

    if (merges) {
        fillTable();
        setCurrentName(name);
        return;
    }
    // A rename stays at the row of the old name, out of name order until the next fillTable;
    // updates are paused so the row repaints once.
    table->setUpdatesEnabled(false);
    table->item(row, 0)->setText(name);
    table->item(row, 1)->setText(value);
    table->setUpdatesEnabled(true);
}
