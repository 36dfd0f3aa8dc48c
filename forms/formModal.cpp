#include "formModal.h"
#include "MainWindow.h"

formModal::formModal(MainWindow *mainWindow, int objectId, int tabCode, bool autoOpened)
    : QDialog(mainWindow), mainWindow(mainWindow), objectId(objectId), tabCode(tabCode), autoOpened(autoOpened)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("formModal_%1_%2").arg(objectId).arg(tabCode));
}

formModal::~formModal() = default;

void formModal::setRecord(int id, bool asCopy)
{
    recordId = id;
    copy = asCopy;
}

void formModal::LoadData()
{
}

void formModal::HandleAnswer(int, const QByteArray &)
{
}
