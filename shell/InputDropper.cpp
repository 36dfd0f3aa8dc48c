/*
 * Drops user input application-wide while work runs. hold() records the modal widget already open
 * and installs the filter on the application. eventFilter() swallows input and close events unless
 * a newer modal is up. release() makes one last loop turn, so queued input is dropped, then
 * removes the filter. A repeated hold() or release() does nothing.
 */
#include "InputDropper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

InputDropper::~InputDropper()
{
    if (m_holding)
        qApp->removeEventFilter(this);
}

void InputDropper::hold()
{
    if (m_holding)
        return;
    m_holding = true;
    // A modal already open at hold() is held like the rest of the window; only one opened later
    // gets input.
    m_modalAtStart = QApplication::activeModalWidget();
    qApp->installEventFilter(this);
}

void InputDropper::release()
{
    if (!m_holding)
        return;
    // Input that reached the queue during the work is dropped with it.
    turn();
    // Cleared only after the turn, so events delivered during it are still dropped.
    m_holding = false;
    qApp->removeEventFilter(this);
}

void InputDropper::turn()
{
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

bool InputDropper::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_holding)
        return QObject::eventFilter(watched, event);
    // A box that the work itself opens takes the user's answer.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_modalAtStart)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::Close:
        event->accept();
        // Accepting the override tells the shortcut system the key is taken, so no shortcut fires
        // from it.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (event->type() == QEvent::Close)
            event->ignore(); // the window stays open until the work is done
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
