#pragma once

#include <QProxyStyle>

// The program's widget style: the classic Windows style with flat check box
// and radio button indicators (both a square with a tick) and a light hover
// background behind a whole radio button. Every label, button and combo box
// keeps a tenth of its text's width to spare, so that a wider font than the
// one the windows were laid out with does not cut the text. The control
// that has the keyboard focus always shows it: an outline round fields,
// lists and panel buttons, drawn after they paint, and a clear focus
// rectangle on buttons, tick boxes, tabs and a list's current row, dark on
// light ground and white on a selected row. Everything else is the base
// style.
class MorloStyle : public QProxyStyle
{
    Q_OBJECT

public:
    MorloStyle();
    ~MorloStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The least width at which the control shows its text with the spare
    // tenth; 0 for a control without such a text.
    static int roomForText(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
