#pragma once

#include "MainWindow.h"
#include "Translator.h"
#include "formSdi.h"
#include "omObject.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QSqlRecord>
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
    // The folder's lock is looked at, and its notice given, once the
    // window has been painted.
    if (!QTest::qWaitFor([&w] { return w->folderLockTaken(); }, 10000))
        qWarning("the window did not look at the folder's lock");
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
                if (Translator::withoutMnemonic(a->text()) == text) // as the menu shows it, its mark aside
                    return a;
    return nullptr;
}

// Clicks the object's button; its browse form, once it shows.
inline formSdi *visit(MainWindow *w, const QString &objectName)
{
    omObject *object = w->objectByName(objectName);
    if (!object)
        return nullptr;
    auto *button = w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(object->id));
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    formSdi *form = w->browseForm(object->id);
    return form && form->isVisible() ? form : nullptr;
}

// The rows the statement reads from the window's database, cells joined by
// "|", a NULL as nullAs; one row "ERROR" and the statement when it fails.
inline QStringList queryRows(MainWindow *w, const QString &sql, const QString &nullAs = QString())
{
    QSqlQuery q(*w->database());
    if (!q.exec(sql))
        return {QStringLiteral("ERROR ") + sql};
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.value(c).isNull() ? nullAs : q.value(c).toString());
        out << cells.join('|');
    }
    return out;
}

}
