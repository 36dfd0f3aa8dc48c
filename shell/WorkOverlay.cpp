/*
 * Carries the progress reports of long work to an overlay laid over the window. Construction makes
 * this object the sink of WorkProgress, and destruction gives that up only while it still holds
 * it. workStarted makes the overlay on first use, holds back input and remembers the focused
 * widget. workStep moves the count, and workEnded releases input, hides the overlay and gives
 * focus back.
 */
#include "WorkOverlay.h"
#include "Translator.h"
#include "percentProgress.h"

#include <QApplication>
#include <QWidget>

WorkOverlay::WorkOverlay(QWidget *window, const Translator *translator)
    : QObject(window), m_window(window), m_translator(translator)
{
    WorkProgress::setSink(this);
}

WorkOverlay::~WorkOverlay()
{
    // An overlay made later may have taken the sink since; that one is left in place.
    if (WorkProgress::sink() == this)
        WorkProgress::setSink(nullptr);
}

void WorkOverlay::workStarted(const QString &titleKey, qint64 total)
{
    // With the window hidden, m_busy stays false, so the steps and the end of this work are
    // ignored.
    if (!m_window->isVisible())
        return;
    if (!m_overlay) {
        m_overlay = new percentProgress(m_window, m_translator);
        m_overlay->setObjectName(QStringLiteral("workOverlay"));
        m_overlay->setCancelVisible(false);
    }
    m_busy = true;
    m_input.hold();
    m_focus = QApplication::focusWidget();
    m_overlay->setGeometry(m_window->rect());
    // The bar counts in int: a larger total is capped at INT_MAX, and workStep caps each count at
    // the bar's maximum, so a count past the total shows a full bar.
    m_overlay->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    m_overlay->show();
    m_overlay->raise();
    // setText paints the overlay with its title before the work goes on.
    m_overlay->setText(translate(m_translator, titleKey));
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
    m_input.release();
    m_busy = false;
    m_overlay->hide();
    // The QPointer is null if the widget was deleted during the work; a hidden widget is skipped
    // too.
    if (m_focus && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

void WorkOverlay::turn()
{
    // Paints and window events, the input among them dropped.
    InputDropper::turn();
}
