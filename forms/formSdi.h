#pragma once

#include "Types.h"

#include <QByteArray>
#include <QMultiHash>
#include <QWidget>

class MainWindow;
class areaDetail;
class areaFilter;
class areaList;
class omField;
class omObject;
class percentProgress;
namespace Ui {
class formSdi;
}

// The browse form of one object: its records in a list above the filter,
// the selected record's detail beside them. It is the only one of the
// three that talks to the rest of the program: it turns their signals into
// requests, sends them through RequestData and hands each answer back.
class formSdi : public QWidget
{
    Q_OBJECT

public:
    formSdi(MainWindow *mainWindow, omObject *object);
    ~formSdi() override;

    areaList *list;
    areaDetail *detail = nullptr;
    areaFilter *filterArea;
    QMultiHash<FieldType, QString> filter; // the last filter the filter area gave
    int selectId = -1;                     // the record to select at the next load, then the one selected

Q_SIGNALS:
    void OpenModal(int objectId, int recordId, int tabCode, bool autoOpened, bool copy);
    void OpenSdi(int objectId, int recordId);
    void RequestData(RCode code, const QByteArray &payload);

public Q_SLOTS:
    void LoadData_AfterAddEdit(int recordId, bool openNext);
    void LoadData(int recordId = -1, bool notify = false);
    void HandleAnswer(int code, const QByteArray &answer);

private Q_SLOTS:
    void openModal(int objId, int recordId, int tabCode, bool autoOpened, bool copy);
    void listRecordChanged(int recordId, bool requestDetail);
    void listRecordDblClicked(int recordId);
    void deleteRecord(int recordId);
    void deleteVisibleRecords(const QString &ids);
    void exportToHWE(const QString &templateFile, int objId, int recordId);
    void applyFilter(const QMultiHash<FieldType, QString> &filter);
    void exportToCSV();
    void importFromCSV();
    void importData(int objId, const QByteArray &payload);
    // Reached by no connection: kept so the slot table is complete.
    void selectForFilter(int, int, bool);

private:
    void applyListDetailRatio();
    QString detailRequest(bool withRecordId) const;
    QString filterSpec(int selectId) const;
    QString translated(const char *key) const;
    // The list's visible fields, then its hidden ones; false when the object lacks one.
    bool exportedFields(QList<const omField *> *fields) const;
    void saveCsvAnswer(const QByteArray &answer);

    Ui::formSdi *ui;
    MainWindow *mainWindow;
    percentProgress *progress;
    omObject *object;
    bool filterListsRequested = false;
    bool notify = false;
    bool openNext = false;      // set only while the list request after a save is answered
    bool openNextAsked = false; // the editor that saved asked for the next tab's editor
    int savedId = -1;           // the record that editor saved
};
