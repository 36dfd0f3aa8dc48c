// The startup benchmark's reference: a plain Qt main window with a menu and
// a text, built against Qt alone, taking the same first-paint mark as the
// program. Given a size ("778x541"), it opens at that size. Given a style
// sheet template and a page as well, it shows what the program's first
// view must hold and nothing else: the window at the program's size under
// the program's style sheet (its placeholders filled as the program fills
// them from the list font), with the built-in page in a text browser.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextBrowser>

namespace {

QString readFile(const char *name)
{
    QFile file(QString::fromLocal8Bit(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    if (argc > 3) {
        const QFont font = QApplication::font("QListWidget");
        QString sheet = readFile(argv[2]);
        sheet.replace(QLatin1String("FONT_NAME"), font.family());
        sheet.replace(QLatin1String("FONT_SIZE"), QString::number(font.pointSize()));
        sheet.replace(QLatin1String("ICON_SIZE"), QString::number(QFontInfo(font).pixelSize() + 2));
        app.setStyleSheet(sheet);
        auto *page = new QTextBrowser;
        page->setObjectName(QStringLiteral("htmlDetail"));
        page->setFrameShape(QFrame::NoFrame);
        page->setHtml(readFile(argv[3]));
        window.setCentralWidget(page);
    } else {
        window.setCentralWidget(new QLabel(QStringLiteral("A plain main window with a menu and this text.")));
    }
    if (argc > 1) {
        const QList<QByteArray> size = QByteArray(argv[1]).split('x');
        if (size.size() == 2 && size.first().toInt() > 0 && size.last().toInt() > 0)
            window.resize(size.first().toInt(), size.last().toInt());
    }
    FirstPaintProbe::installIfAsked(&window);
    window.show();
    return app.exec();
}
