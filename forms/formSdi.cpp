#include "formSdi.h"
#include "MainWindow.h"

formSdi::formSdi(MainWindow *mainWindow, omObject *object)
    : QWidget(mainWindow), mainWindow(mainWindow), object(object)
{
}

formSdi::~formSdi() = default;

void formSdi::LoadData(int recordId, bool)
{
    selectId = recordId;
}

void formSdi::LoadData_AfterAddEdit(int recordId, bool)
{
    selectId = recordId;
}

void formSdi::HandleAnswer(int, const QByteArray &)
{
}
