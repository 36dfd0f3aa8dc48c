#include "MorloStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QLine>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>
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

// The spare part of a text's width.
int spare(int textWidth)
{
    // A pixel more for what measuring and painting round differently.
    return (textWidth + 9) / 10 + 1;
}

// A text measured in a font (its key, the toolkit's own for caches of
// fonts), for the cache of widths.
struct Measured
{
    QString font;
    QString text;
    bool mnemonic;
    bool operator==(const Measured &o) const { return mnemonic == o.mnemonic && text == o.text && font == o.font; }
};

size_t qHash(const Measured &m, size_t seed = 0)
{
    return qHashMulti(seed, m.font, m.text, m.mnemonic);
}

// Widest line in the font; a single "&" marks a mnemonic and is not painted.
// A control's room is asked when its font comes (its polish) and again when
// it comes into sight, mostly for the same text: the measure, which shapes
// the text, is kept.
int linesWidth(const QFont &font, const QString &text, bool mnemonic)
{
    static QHash<Measured, int> widths;
    Measured key{font.key(), text, mnemonic};
    if (const auto it = widths.constFind(key); it != widths.constEnd())
        return it.value();
    QString shown = text;
    if (mnemonic)
        shown.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widths.size() >= 1024) // texts come and go: the cache stays small
        widths.clear();
    widths.insert(std::move(key), widest);
    return widest;
}

int labelRoom(const QLabel *label)
{
    if (label->text().isEmpty() || label->wordWrap())
        return 0;
    int width = 0;
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        width = int(std::ceil(doc.idealWidth()));
    } else {
        width = linesWidth(label->font(), label->text(), label->buddy() != nullptr);
    }
    const QMargins m = label->contentsMargins();
    return m.left() + m.right() + 2 * std::max(0, label->margin()) + std::max(0, label->indent()) + width
           + spare(width);
}

int buttonRoom(const QAbstractButton *button)
{
    if (button->text().trimmed().isEmpty())
        return 0;
    const int width = linesWidth(button->font(), button->text(), true);
    if (auto *push = qobject_cast<const QPushButton *>(button)) {
        // The style may give a least width of its own: the spare part goes
        // onto the text, not onto that.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isDefault() || push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        QSize contents(width + spare(width), push->fontMetrics().height());
        if (!push->icon().isNull())
            contents.rwidth() += push->iconSize().width() + 4;
        return push->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, push).width();
    }
    if (auto *tool = qobject_cast<const QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            const int icon = tool->iconSize().width();
            return tool->sizeHint().width() - std::max(icon, width) + std::max(icon, width + spare(width));
        }
    }
    return button->sizeHint().width() + spare(width);
}

int comboRoom(const QComboBox *combo)
{
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) {
        int width = linesWidth(combo->font(), combo->itemText(i), false);
        width += spare(width);
        if (!combo->itemIcon(i).isNull())
            width += combo->iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    if (widest == 0)
        return 0;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return option.rect.width() - field.width() + widest;
}

}

MorloStyle::MorloStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
}

MorloStyle::~MorloStyle() = default;

namespace {

// Focus is shown by one outline colour on light ground and by white on a
// dark (selected) ground, thicker as the font grows.
const QColor kFocusColor(32, 72, 176);

QColor focusColorOn(const QColor &ground)
{
    return ground.isValid() && ground.lightness() < 140 ? QColor(255, 255, 255) : kFocusColor;
}

int focusWidth(const QFontMetrics &metrics)
{
    return std::max(2, metrics.height() / 10);
}

// Controls whose own drawing shows the focus not at all, or not whatever
// style sheet rule they get (the style-sheet engine draws a button with a
// rule of its own without the focus rectangle): the style outlines them
// after they paint. Tab bars and item rows show it through the focus
// rectangle instead.
bool outlinedOnFocus(const QWidget *widget)
{
    if (qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QAbstractButton *>(widget)
        || qobject_cast<const QSlider *>(widget))
        return true;
    // A text that takes the keyboard (to be read out, or its links followed).
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->focusPolicy() & Qt::TabFocus;
    // The line edit inside a spin or combo box leaves the outline to its box.
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->hasFrame() && !qobject_cast<const QAbstractSpinBox *>(edit->parentWidget())
               && !qobject_cast<const QComboBox *>(edit->parentWidget());
    return false;
}

bool tracksFocus(const QWidget *widget)
{
    return outlinedOnFocus(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QTabBar *>(widget);
}

// The view whose rows this widget shows, when it is a view's viewport.
const QAbstractItemView *viewOfViewport(const QWidget *widget)
{
    auto *view = widget ? qobject_cast<const QAbstractItemView *>(widget->parentWidget()) : nullptr;
    return view && view->viewport() == widget ? view : nullptr;
}

void drawOutline(QPainter *painter, const QRect &rect, const QColor &color, int width)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    // A pen of width w centred on the path: inset by half of it stays inside.
    const int in = width / 2;
    painter->drawRect(rect.adjusted(in, in, -(width - in), -(width - in)));
    painter->restore();
}

}

int MorloStyle::roomForText(const QWidget *widget)
{
    // A message box wraps its text to the screen itself (it turns wrapping
    // on only after its label came into sight).
    if (qobject_cast<const QMessageBox *>(widget->window()))
        return 0;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return labelRoom(label);
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return buttonRoom(button);
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return comboRoom(combo);
    return 0;
}

void MorloStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget)
        || tracksFocus(widget) || viewOfViewport(widget))
        widget->installEventFilter(this);
}

void MorloStyle::unpolish(QWidget *widget)
{
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool MorloStyle::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Not every control repaints its frame when the focus comes or goes.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && tracksFocus(widget)) {
            widget->update();
            // A spin box hands the focus to its line edit, but the outline
            // is the box's.
            QWidget *box = widget->parentWidget();
            if (box && (qobject_cast<QAbstractSpinBox *>(box) || qobject_cast<QComboBox *>(box)))
                box->update();
        }
        break;
    case QEvent::Paint: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        const QAbstractItemView *view = viewOfViewport(widget);
        const QModelIndex current = view && view->hasFocus() ? view->currentIndex() : QModelIndex();
        const bool outlined = widget->hasFocus() && outlinedOnFocus(widget);
        if (!outlined && !current.isValid())
            break;
        // The control paints itself first (through every other filter it
        // has: a view paints its viewport from one), then the mark goes on top.
        widget->removeEventFilter(this);
        QCoreApplication::sendEvent(widget, event);
        widget->installEventFilter(this);
        QPainter painter(widget);
        if (outlined) {
            drawOutline(&painter, widget->rect(), kFocusColor, focusWidth(widget->fontMetrics()));
        } else {
            // The current row, in the light and in the selected row colour
            // alike (the style sheet draws a selected row itself).
            QRect row = view->visualRect(current);
            if (view->selectionBehavior() == QAbstractItemView::SelectRows)
                row = QRect(0, row.top(), widget->width(), row.height());
            const bool selected = view->selectionModel() && view->selectionModel()->isSelected(current);
            const int width = focusWidth(view->fontMetrics());
            drawOutline(&painter, row, selected ? QColor(255, 255, 255) : kFocusColor,
                        row.height() >= 4 * width ? width : 1);
        }
        return true;
    }
    default:
        break;
    }
    // Each time a control comes into sight its text may have changed (a
    // translated text, a filled list): it takes the room that text needs.
    if (event->type() == QEvent::Show || event->type() == QEvent::FontChange) {
        auto *widget = static_cast<QWidget *>(watched);
        // The outline of a text that takes the keyboard goes round the
        // text, not over its first and last lines.
        if (auto *label = qobject_cast<QLabel *>(widget); label && outlinedOnFocus(label)) {
            const int room = focusWidth(label->fontMetrics());
            const QMargins m = label->contentsMargins();
            if (m.left() < room || m.top() < room || m.right() < room || m.bottom() < room)
                label->setContentsMargins(std::max(m.left(), room), std::max(m.top(), room), std::max(m.right(), room),
                                          std::max(m.bottom(), room));
        }
        const int room = roomForText(widget);
        if (room > widget->minimumWidth() && room <= QWIDGETSIZE_MAX)
            widget->setMinimumWidth(room);
    }
    return QProxyStyle::eventFilter(watched, event);
}

void MorloStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // A button is outlined whole once it has painted, a view's current
        // row once its viewport has.
        if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractItemView *>(widget))
            return;
        // Drawn whether the focus came by keyboard or by mouse, in a colour
        // that stands out on the ground the caller names (a selected row).
        QColor ground;
        if (auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option))
            ground = focus->backgroundColor;
        if (!ground.isValid())
            ground = option->palette.color(QPalette::Window);
        const int width = option->rect.height() >= 3 * focusWidth(option->fontMetrics) ? focusWidth(option->fontMetrics) : 1;
        drawOutline(painter, option->rect, focusColorOn(ground), width);
        return;
    }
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
