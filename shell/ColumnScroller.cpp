/*
 * Sets up a borderless, vertically scrolling area that resizes the one widget it holds and is at
 * least as wide as that widget.
 */
#include "ColumnScroller.h"

#include <QScrollBar>

ColumnScroller::ColumnScroller(QWidget *parent, const QString &name) : QScrollArea(parent)
{
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ColumnScroller::take(QWidget *controls)
{
    setWidget(controls);
    // Room for the scroll bar is kept even while it is hidden, so the controls keep their minimum
    // width once it appears.
    setMinimumWidth(controls->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width());
}
