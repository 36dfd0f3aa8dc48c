#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class WindowHost;
class QMenu;
class QModelIndex;
class QTableView;
class areaListModel;
class omField;
class omObject;
namespace Ui {
class areaList;
}

// The list of a browse form: one row per record that passes the filter, one
// column per field shown in the list, the counter below and the Create,
// Export and Import buttons above. It sends no request: its signals go to
// the browse form, which asks the core and hands the "L" answer back.
class areaList : public QWidget
{
    Q_OBJECT

public:
    areaList(WindowHost *mainWindow, omObject *object);
    ~areaList() override;

    // Fills the rows from the "L" section of an answer, its bytes from
    // `from` to the next item separator "||" or `to`, and selects
    // selectId's row (the first row when it is not listed; with notify a
    // notice says so). The list keeps the answer. Returns where the section
    // ends: the rows are read once, their end found on the way.
    qsizetype fillList(const QByteArray &answer, qsizetype from, qsizetype to, int selectId, bool notify);
    // "number:field:direction" of the object's main field.
    QString sortSpec() const;

    QTableView *table() const;
    // How much wider and taller the list would have to be to show all its
    // rows and columns without scrolling (wider by the vertical scroll bar
    // too while its rows do not fit); nothing in a direction that fits.
    QSize lackingSize() const;
    areaListModel *rows() const { return model; }
    int selected() const { return selectedId; }
    int total() const { return totalCount; }

    QList<int> visibleFieldIds;
    QStringList visibleColumnSpecs;
    QList<int> hiddenFieldIds;     // every other non-label field, for the CSV export
    QStringList hiddenColumnSpecs;
    int objectId;

Q_SIGNALS:
    void OpenModal(int objId, int recordId, int tabCode, bool autoOpened, bool copy);
    void Export();
    void Import();
    void SelRecordChanged(int recordId, bool requestDetail);
    void DoubleClick(int recordId);
    void DeleteRecord(int recordId);
    void DeleteRecords(const QString &ids);

private Q_SLOTS:
    void btnCreateClicked();
    void listContextMenu(const QPoint &pos);
    void listSelectionChanged();
    void listItemDoubleClicked(const QModelIndex &index);
    void deleteOne();
    void deleteAll();

private:
    void updateCounter();
    void selectRow(int row);
    void showOutOfFilterNotice();
    QString translated(const char *key) const;

    Ui::areaList *ui;
    WindowHost *mainWindow;
    omObject *object;
    areaListModel *model;
    QMenu *contextMenu = nullptr;
    bool loading = false;
    QList<omField *> visibleFields;
    int selectedId = -1;
    int totalCount = 0;
};
