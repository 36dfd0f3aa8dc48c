/*
 * Declares a dialog built for one object and tab: it is handed a record through setRecord, asks
 * for data with RequestData, takes the replies in HandleAnswer and reports back through
 * UpdateCaller.
 */
#pragma once

#include "Types.h"

#include <QByteArray>
#include <QDialog>

class MainWindow;

// The record editor: one detail tab of one record, new, edited or copied.
class formModal : public QDialog
{
    Q_OBJECT

public:
    formModal(MainWindow *mainWindow, int objectId, int tabCode, bool autoOpened);
    ~formModal() override;

    void setRecord(int recordId, bool copy);

Q_SIGNALS:
    void RequestData(RCode code, const QByteArray &payload);
    void UpdateCaller(int recordId, bool openNext);

public Q_SLOTS:
    void LoadData();
    void HandleAnswer(int code, const QByteArray &answer);

protected:
    MainWindow *mainWindow;
    int objectId;
    int tabCode;
    bool autoOpened;
    // Starts at -1, as copy starts false, before any call to setRecord.
    int recordId = -1;
    bool copy = false;
};
