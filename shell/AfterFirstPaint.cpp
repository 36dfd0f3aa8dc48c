#include "AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
const QEvent::Type paintedEvent = QEvent::User;
// How long after its showing a window that is not painted waits no more.
constexpr int unpaintedMs = 2000;
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> then)
    : QObject(window), m_then(std::move(then))
{
}

void AfterFirstPaint::run(QWidget *window, std::function<void()> then)
{
    window->installEventFilter(new AfterFirstPaint(window, std::move(then)));
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Show && !m_posted) {
        QTimer::singleShot(unpaintedMs, this, [this] {
            if (!m_posted)
                runNow();
        });
    } else if (event->type() == QEvent::UpdateRequest && window->windowHandle()
               && window->windowHandle()->isExposed() && !m_posted) {
        // A top-level window paints when it gets its update request on
        // screen. The part comes after everything posted meanwhile, at the
        // lowest priority.
        m_posted = true;
        window->removeEventFilter(this);
        QCoreApplication::postEvent(this, new QEvent(paintedEvent), Qt::LowEventPriority);
    }
    return false;
}

bool AfterFirstPaint::event(QEvent *event)
{
    if (event->type() != paintedEvent)
        return QObject::event(event);
    // One turn of the event loop later: a quit asked for meanwhile ends the
    // loop before that turn, and the part does not run in a program that
    // is closing.
    QTimer::singleShot(0, this, &AfterFirstPaint::runNow);
    return true;
}

void AfterFirstPaint::runNow()
{
    m_posted = true;
    parent()->removeEventFilter(this);
    const std::function<void()> then = std::move(m_then);
    deleteLater();
    if (then)
        then();
}
