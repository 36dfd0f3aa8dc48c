// The startup benchmark's reference: a plain Qt main window with a menu and
// a text, built against Qt alone, taking the same first-paint mark as the
// program. Given a size ("778x541"), it opens at that size. Given a style
// sheet template and a page as well, it shows what the program's first
// view must hold and nothing else: the window at the program's size under
// the program's style sheet (its placeholders filled as the program fills
// them from a list's font), with the built-in page in a text browser; and
// given a count and a picture too, a column of that many object buttons
// beside the page, named, checkable, with the picture at 32 pixels and
// scrolling, as the program's are. (Under the sheet it keeps Qt's own
// style; the program draws through its own.)
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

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
        // The program takes the list font from a list, which also has the
        // fonts a desktop sets for the list's base classes.
        const QListWidget fontProbe;
        const QFont font = QApplication::font(&fontProbe);
        QString sheet = readFile(argv[2]);
        sheet.replace(QLatin1String("FONT_NAME"), font.family());
        sheet.replace(QLatin1String("FONT_SIZE"), QString::number(font.pointSize()));
        sheet.replace(QLatin1String("ICON_SIZE"), QString::number(QFontInfo(font).pixelSize() + 2));
        app.setStyleSheet(sheet);
        // Each widget is made in its place, parents first: a polished widget
        // moved to another parent is styled again, with all its children.
        const int buttons = argc > 5 ? QByteArray(argv[4]).toInt() : 0;
        auto *central = new QWidget(&window);
        window.setCentralWidget(central);
        auto *row = new QHBoxLayout(central);
        QScrollArea *area = nullptr;
        QWidget *panel = nullptr;
        if (buttons > 0) {
            area = new QScrollArea(central);
            area->setFrameShape(QFrame::NoFrame);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setWidgetResizable(true);
            panel = new QWidget(area);
            area->setWidget(panel);
            row->addWidget(area);
        }
        auto *page = new QTextBrowser(central);
        page->setObjectName(QStringLiteral("htmlDetail"));
        page->setFrameShape(QFrame::NoFrame);
        page->setHtml(readFile(argv[3]));
        row->addWidget(page, 1);
        if (buttons > 0) {
            auto *column = new QVBoxLayout(panel);
            column->setSpacing(0);
            column->setContentsMargins(0, 0, 0, 0);
            const QIcon icon(QString::fromLocal8Bit(argv[5]));
            QList<QToolButton *> made;
            for (int i = 1; i <= buttons; ++i) {
                auto *button = new QToolButton(panel);
                button->setObjectName(QStringLiteral("tool_%1").arg(i));
                button->setCheckable(true);
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                button->setIcon(icon);
                button->setIconSize(QSize(32, 32));
                button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                button->setText(QStringLiteral("Object %1").arg(i));
                column->addWidget(button);
                made << button;
            }
            column->addStretch(1);
            int width = 0;
            for (const QToolButton *button : made)
                width = qMax(width, button->sizeHint().width());
            area->setFixedWidth(width + area->verticalScrollBar()->sizeHint().width());
        }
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
