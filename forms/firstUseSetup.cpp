/*
 * Puts a one-shot event filter on a control; the filter runs a stored setup on the first mouse
 * press, double click, key press or shortcut override, then removes itself and is deleted later.
 * Because the filter is the control's child, a setup that never runs is destroyed along with the
 * control.
 */
#include "firstUseSetup.h"

#include <QEvent>
#include <QWidget>

void firstUseSetup::attach(QWidget *control, std::function<void()> setup)
{
    control->installEventFilter(new firstUseSetup(control, std::move(setup)));
}

firstUseSetup::firstUseSetup(QWidget *control, std::function<void()> setup)
    : QObject(control), m_setup(std::move(setup))
{
}

bool firstUseSetup::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (m_setup) {
            // Once: a setup that sends events of its own finds it spent.
            const std::function<void()> setup = std::move(m_setup);
            m_setup = nullptr;
            watched->removeEventFilter(this);
            setup();
            deleteLater();
        }
        break;
    default:
        break;
    }
    // Events are always passed on, so the press that triggered the setup still reaches the
    // control.
    return false;
}
