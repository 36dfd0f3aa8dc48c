#include "WorkOverlay.h"
#include "Translator.h"
#include "percentProgress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

WorkOverlay::WorkOverlay(QWidget *window, const Translator *translator)
    : QObject(window), m_window(window), m_translator(translator)
{
    WorkProgress::setSink(this);
}

WorkOverlay::~WorkOverlay()
{
    if (WorkProgress::sink() == this)
        WorkProgress::setSink(nullptr);
    if (m_busy)
        qApp->removeEventFilter(this);
}

void WorkOverlay::workStarted(const QString &titleKey, qint64 total)
{
    if (!m_window->isVisible())
        return;
    if (!m_overlay) {
        m_overlay = new percentProgress(m_window, m_translator);
        m_overlay->setObjectName(QStringLiteral("workOverlay"));
        m_overlay->setCancelVisible(false);
    }
    m_busy = true;
    m_modalAtStart = QApplication::activeModalWidget();
    qApp->installEventFilter(this);
    m_focus = QApplication::focusWidget();
    m_overlay->setGeometry(m_window->rect());
    m_overlay->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    m_overlay->show();
    m_overlay->raise();
    // setText paints the overlay with its title before the work goes on.
    m_overlay->setText(m_translator ? m_translator->translate(titleKey) : titleKey);
    turn();
}

void WorkOverlay::workStep(qint64 done)
{
    if (!m_busy)
        return;
    m_overlay->setValue(int(qMin<qint64>(done, m_overlay->maximum())));
    turn();
}

void WorkOverlay::workEnded()
{
    if (!m_busy)
        return;
    // Input that reached the queue during the work is dropped with it.
    turn();
    m_busy = false;
    qApp->removeEventFilter(this);
    m_overlay->hide();
    if (m_focus && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

void WorkOverlay::turn()
{
    // Paints and window events, the input among them dropped by the filter;
    // no timer fires in the middle of the work (a filter's delayed refresh
    // would send a request of its own inside this one).
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

bool WorkOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_busy)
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
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (event->type() == QEvent::Close)
            event->ignore(); // the window stays open until the work is done
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
