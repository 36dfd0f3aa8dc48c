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
    if (m_posted)
        return false;
    if (watched == parent() && event->type() == QEvent::Show) {
        QTimer::singleShot(unpaintedMs, this, [this] {
            if (!m_posted)
                runNow();
        });
        // The first paint of a window that is exposed at once (as it is
        // where no window manager is) comes from the exposure itself, with
        // no update request before it.
        auto *window = static_cast<QWidget *>(watched);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
    } else if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) {
        // A top-level window paints when it gets its update request on
        // screen, or while its exposure is handled. The part comes after
        // everything posted meanwhile, at the lowest priority.
        auto *window = static_cast<QWidget *>(parent());
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return false;
        m_posted = true;
        stopWatching();
        QCoreApplication::postEvent(this, new QEvent(paintedEvent), Qt::LowEventPriority);
    }
    return false;
}

void AfterFirstPaint::stopWatching()
{
    auto *window = static_cast<QWidget *>(parent());
    window->removeEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->removeEventFilter(this);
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
    stopWatching();
    const std::function<void()> then = std::move(m_then);
    deleteLater();
    if (then)
        then();
}
