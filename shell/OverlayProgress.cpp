/*
 * Forwards each progress call to the overlay widget, when one was given. Input is held from show
 * to hide, so clicks made while a fill runs are dropped.
 */
#include "OverlayProgress.h"

#include "percentProgress.h"

OverlayProgress::OverlayProgress(percentProgress *overlay, std::function<void()> showOverlay)
    : m_overlay(overlay), m_show(std::move(showOverlay))
{
}

void OverlayProgress::setMaximum(int maximum)
{
    if (m_overlay)
        m_overlay->setMaximum(maximum);
}

void OverlayProgress::step()
{
    if (m_overlay)
        m_overlay->step();
}

void OverlayProgress::show()
{
    // Held before the overlay is shown, as the header asks that input stay dropped until hide.
    m_input.hold();
    if (m_show)
        m_show();
}

void OverlayProgress::setText(const QString &text)
{
    if (m_overlay)
        m_overlay->setText(text);
}

void OverlayProgress::hide()
{
    m_input.release();
    if (m_overlay)
        m_overlay->hide();
}
