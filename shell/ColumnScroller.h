#pragma once

#include <QScrollArea>

// Where a window's controls are taller than the screen: a borderless area
// that scrolls them up and down, never sideways, as wide as they are. It is
// no Tab stop of its own: Tab goes to the controls, and the area brings the
// one with the keyboard into sight.
class ColumnScroller : public QScrollArea
{
    Q_OBJECT

public:
    ColumnScroller(QWidget *parent, const QString &name);
    // Scrolls these controls from now on.
    void take(QWidget *controls);
};
