#pragma once

#include "Types.h"

#include <QByteArray>
#include <QWidget>

class MainWindow;
class omObject;

// The browse form of one object: its records in a list, the filter and the
// selected record's detail. It asks for data only through RequestData.
class formSdi : public QWidget
{
    Q_OBJECT

public:
    formSdi(MainWindow *mainWindow, omObject *object);
    ~formSdi() override;

    int selectId = -1; // the record last selected

Q_SIGNALS:
    void OpenModal(int objectId, int recordId, int tabCode, bool autoOpened, bool copy);
    void OpenSdi(int objectId, int recordId);
    void RequestData(RCode code, const QByteArray &payload);

public Q_SLOTS:
    void LoadData(int recordId, bool notify);
    void LoadData_AfterAddEdit(int recordId, bool openNext);
    void HandleAnswer(int code, const QByteArray &answer);

protected:
    MainWindow *mainWindow;
    omObject *object;
};
