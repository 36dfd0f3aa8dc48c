#include "LateWindowIcon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QWidget>

namespace {
const QEvent::Type giveIcon = QEvent::User;
}

void LateWindowIcon::giveAfterFirstPaint(QWidget *window)
{
    window->installEventFilter(new LateWindowIcon(window));
}

bool LateWindowIcon::eventFilter(QObject *watched, QEvent *event)
{
    // A top-level window paints when it gets its update request. The icon
    // comes after everything posted meanwhile, at the lowest priority.
    if (event->type() == QEvent::UpdateRequest) {
        watched->removeEventFilter(this);
        QCoreApplication::postEvent(this, new QEvent(giveIcon), Qt::LowEventPriority);
    }
    return false;
}

bool LateWindowIcon::event(QEvent *event)
{
    if (event->type() != giveIcon)
        return QObject::event(event);
    // Its size given, the file is read only when a window's icon is drawn.
    QIcon pen;
    pen.addFile(QStringLiteral(":/img/img/pen.ico"), QSize(96, 96));
    QApplication::setWindowIcon(pen);
    deleteLater();
    return true;
}
