// The startup benchmark's reference: a plain Qt main window with a menu and
// a text, built against Qt alone, taking the same first-paint mark as the
// program.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    window.setCentralWidget(new QLabel(QStringLiteral("A plain main window with a menu and this text.")));
    FirstPaintProbe::installIfAsked(&window);
    window.show();
    return app.exec();
}
