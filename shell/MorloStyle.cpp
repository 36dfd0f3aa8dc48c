#include "MorloStyle.h"

#include <QLine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <iterator>

namespace {

// The tick of both indicators: a short stroke four pixels thick down to the
// middle of the bottom, a long one up to the top right corner. It scales with
// the width only, so one half-width serves both coordinates.
void drawTick(QPainter *painter, const QRect &r, const QColor &color)
{
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    const int h = (R - L) / 2;
    const QLine lines[] = {
        QLine(L + 3, T + h, L + h, B - 1),     QLine(L + 3, T + h, L + h, B - 2),
        QLine(L + 3, T + h, L + h, B - 3),     QLine(L + 3, T + h, L + h, B - 4),
        QLine(L + h, B - 1, R, T),             QLine(L + h, B - 2, R, T),
        QLine(L + h, B - 3, R, T),             QLine(L + h, B - 4, R, T),
        QLine(L + h - 1, B - 4, R, T),
    };
    QPen pen(color, 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawLines(lines, int(std::size(lines)));
}

bool has(QStyle::State state, QStyle::State flags)
{
    return (state & flags) == flags;
}

}

MorloStyle::MorloStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
}

MorloStyle::~MorloStyle() = default;

void MorloStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Only a button knows its check state; anything else gets no indicator.
    if (!qstyleoption_cast<const QStyleOptionButton *>(option))
        return;

    const QRect &r = option->rect;
    const QRectF box(r.left(), r.top(), r.width(), r.height());
    const State state = option->state;
    painter->save();
    if (element == PE_IndicatorCheckBox) {
        painter->setBrush(QColor(255, 255, 255));
        painter->setPen(QPen(QColor(155, 155, 155), 1));
        painter->drawRoundedRect(box, 3, 3, Qt::AbsoluteSize);
        if (state & (State_On | State_NoChange) || has(state, State_Enabled | State_Sunken))
            drawTick(painter, r, QColor(0, 0, 0));
    } else {
        // A sunken square: darker left and top edges, lighter right and bottom.
        painter->fillRect(box, QColor(255, 255, 255));
        painter->setPen(QPen(QColor(208, 208, 208), 1));
        painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
        painter->setPen(QColor(246, 246, 246));
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (state & State_On)
            drawTick(painter, r, state & State_Enabled ? QColor(33, 33, 33) : QColor(155, 155, 155));
        else if (has(state, State_Enabled | State_Sunken))
            drawTick(painter, r, QColor(33, 33, 33));
    }
    painter->restore();
}

void MorloStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element != CE_RadioButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    if (has(button->state, State_MouseOver | State_Enabled))
        painter->fillRect(button->rect, button->palette.color(QPalette::Window).lighter(104));
    QStyleOptionButton narrowed(*button);
    narrowed.rect.adjust(2, 0, -2, 0);
    QProxyStyle::drawControl(element, &narrowed, painter, widget);
}
