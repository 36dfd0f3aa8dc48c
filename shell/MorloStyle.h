#pragma once

#include <QProxyStyle>

// The program's widget style: the classic Windows style with flat check box
// and radio button indicators (both a square with a tick) and a light hover
// background behind a whole radio button. Everything else is the base style.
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
};
