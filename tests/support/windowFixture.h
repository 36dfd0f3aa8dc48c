#pragma once

#include "MainWindow.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>

// What the suites on the real main window share: a fresh folder per test
// (the window keeps its database and settings in the current folder), the
// window itself, and what it shows of the objects.
namespace windowFixture {

// Makes a new subfolder named prefix<n> and enters it; leave it with leaveFolder.
inline void enterFreshFolder(const QString &prefix)
{
    static int n = 0;
    const QString dir = prefix + QString::number(++n);
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
}

inline void leaveFolder()
{
    QDir::setCurrent(QStringLiteral(".."));
}

inline std::unique_ptr<MainWindow> startWindow()
{
    auto w = std::make_unique<MainWindow>();
    w->show();
    return w;
}

// The column names of object objectId's table, in table order.
inline QStringList tableColumns(MainWindow *w, int objectId)
{
    QStringList out;
    QSqlQuery q(*w->database());
    q.exec(QStringLiteral("PRAGMA table_info(t%1)").arg(objectId));
    while (q.next())
        out << q.value(1).toString();
    return out;
}

// The object buttons, top to bottom.
inline QList<QToolButton *> objectButtons(MainWindow *w)
{
    QList<QToolButton *> out;
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("tool_")))
            out << b;
    std::sort(out.begin(), out.end(), [](QToolButton *a, QToolButton *b) { return a->y() < b->y(); });
    return out;
}

// The action of that text in one of the menu bar's menus.
inline QAction *menuAction(MainWindow *w, const QString &text)
{
    for (QAction *menu : w->menuBar()->actions())
        if (menu->menu())
            for (QAction *a : menu->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

}
