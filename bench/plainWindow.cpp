// The startup benchmark's reference: a plain Qt main window with a menu and
// a text, built against Qt alone, taking the same first-paint mark as the
// program. Given a size ("778x541"), it opens at that size.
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
    if (argc > 1) {
        const QList<QByteArray> size = QByteArray(argv[1]).split('x');
        if (size.size() == 2 && size.first().toInt() > 0 && size.last().toInt() > 0)
            window.resize(size.first().toInt(), size.last().toInt());
    }
    FirstPaintProbe::installIfAsked(&window);
    window.show();
    return app.exec();
}
