#include "LateWindowIcon.h"
#include "AfterFirstPaint.h"

#include <QApplication>
#include <QIcon>

void LateWindowIcon::giveAfterFirstPaint(QWidget *window)
{
    AfterFirstPaint::run(window, [] {
        // Its size given, the file is read only when a window's icon is drawn.
        QIcon pen;
        pen.addFile(QStringLiteral(":/img/img/pen.ico"), QSize(96, 96));
        QApplication::setWindowIcon(pen);
    });
}
