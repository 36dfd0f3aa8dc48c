#include "ModalDriver.h"

#include <QTest>

void ModalDriver::drive(QAbstractButton *opener, const QList<std::function<void(formModal *)>> &todo)
{
    steps = todo;
    start();
    QTest::mouseClick(opener, Qt::LeftButton);
    QTRY_VERIFY(steps.isEmpty() && !QApplication::activeModalWidget());
    stop();
}

void ModalDriver::tick()
{
    if (!running)
        return;
    // Scheduled first: the step below may run nested loops of its own.
    QTimer::singleShot(0, this, &ModalDriver::tick);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<ctrlPopup *>(top); p && p->isVisible()) {
            notices << p->findChild<QLabel *>("labelText")->text();
            p->accept();
        }
    auto *editor = qobject_cast<formModal *>(QApplication::activeModalWidget());
    if (!editor)
        return;
    if (editor->property("driven").toBool()) {
        // A safety net, not a measure: an editor its step failed to
        // close would hold the test in its event loop for good.
        if (sinceStep.elapsed() > 5000) {
            ++unexpected;
            editor->reject();
        }
        return;
    }
    editor->setProperty("driven", true);
    editors.append({editor->objectName(), editor->recordId, editor->mode});
    if (steps.isEmpty()) {
        ++unexpected;
        editor->reject();
        return;
    }
    // Shortcuts reach only the active window; the offscreen platform
    // leaves the main window active under a modal dialog.
    QApplication::setActiveWindow(editor);
    sinceStep.start();
    steps.takeFirst()(editor);
}
