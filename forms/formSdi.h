#pragma once

#include "TemplateContext.h"
#include "Types.h"

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QWidget>
#include <memory>

class WindowHost;
class csvExportFile;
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
    formSdi(WindowHost *mainWindow, omObject *object);
    ~formSdi() override;

    areaList *list;
    areaDetail *detail = nullptr;
    areaFilter *filterArea;
    QMultiHash<FieldType, QString> filter; // the last filter the filter area gave
    int selectId = -1;                     // the record to select at the next load, then the one selected

    // The last template export's fields, by template field index, and its
    // values by token ("[" + display path + "]"); the fillers read them.
    QHash<int, QString> templatePaths;
    QHash<int, omField *> templateFields;
    QHash<int, QString> templateRequestPaths;
    QHash<QString, QString> exportFieldValues;

    // Numbers the template fields of the object; false when the walk was
    // cut at maxTemplateFields (the caller tells the user).
    bool collectTemplateFields(int objectId);
    void templateAnswer(const QByteArray &answer);
    // Gives the list up to `pixels` more of the form's width, taken from
    // the detail down to the width the detail asks for; the shares change
    // to match. The width given, 0 when the detail has none to spare.
    int widenList(int pixels);
    // The progress overlay over the whole main window, for the office fillers.
    void showProgressOverlay();
    // What the fillers fill from: the last export's fields and values, the
    // constants, the date pattern, the working folder, the export encoding.
    TemplateContext templateContext() const;

Q_SIGNALS:
    void OpenModal(int objectId, int recordId, int tabCode, bool autoOpened, bool copy);
    void OpenSdi(int objectId, int recordId);
    void RequestData(RCode code, const QByteArray &payload);

public Q_SLOTS:
    // templateFile is the template's path (a bare file name is looked up in
    // the object's template folder).
    void exportToHWE(const QString &templateFile, int objId, int recordId);
    void LoadData_AfterAddEdit(int recordId, bool openNext);
    // An editor's record was deleted by another writer: the list is read anew.
    void LoadData_AfterRecordGone();
    void LoadData(int recordId = -1, bool notify = false);
    void HandleAnswer(int code, const QByteArray &answer);

private Q_SLOTS:
    void openModal(int objId, int recordId, int tabCode, bool autoOpened, bool copy);
    void listRecordChanged(int recordId, bool requestDetail);
    void listRecordDblClicked(int recordId);
    void deleteRecord(int recordId);
    void deleteVisibleRecords(const QString &ids);
    void applyFilter(const QMultiHash<FieldType, QString> &filter);
    void exportToCSV();
    void importFromCSV();
    void importData(int objId, const QByteArray &request);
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
    QList<TemplateField> templateFieldList() const;
    // The file of that exact name in the object's template folder, or "".
    QString templateInObjectFolder(const QString &fileName) const;
    void showTemplateUnreadable(const QString &path);
    // The fillers by template kind; each reads exportFieldValues.
    void fillHtmlTemplate(const QString &path, const QString &name);
    void fillWordTemplate(const QString &path, const QString &suffix);
    void fillExcelTemplate(const QString &path, const QString &suffix);

    Ui::formSdi *ui;
    WindowHost *mainWindow;
    percentProgress *progress;
    omObject *object;
    bool filterListsRequested = false;
    bool notify = false;
    bool openNext = false;      // set only while the list request after a save is answered
    bool openNextAsked = false; // the editor that saved asked for the next tab's editor
    int savedId = -1;           // the record that editor saved
    // While the export request is answered: the file built from its answer
    // waits for the save dialog until the work's overlay has closed.
    bool exporting = false;
    std::unique_ptr<csvExportFile> exported;
    bool importing = false;     // while the import request is answered
    bool reloadAfterImport = false;
    QString exportTemplatePath; // the template of the export under way
    bool templateFillRunning = false; // from a template button's click until its fill is over
};
