#pragma once

#include "EngineHost.h"
#include "Translator.h"
#include "omObject.h"

#include <QApplication>
#include <QAbstractButton>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// What the constructor's suites share: a host for the structure page and a
// way into the modal dialogs the constructor opens.
class CtorTestHost : public EngineHost
{
public:
    CtorTestHost() { trl.load(QStringLiteral("English")); }
    QSqlDatabase *database() override { return nullptr; }
    omObject *objectById(int) override { return nullptr; }
    omObject *objectByName(const QString &) override { return nullptr; }
    QHash<QString, QString> *constants() override { return &consts; }
    Translator *translator() override { return &trl; }
    void showMessageBox(const QString &, QObject *, int) override {}
    void dispatchAnswer(int, const QByteArray &) override {}

    Translator trl;
    QHash<QString, QString> consts;
};

// Runs `act` on the modal dialog that the next call opens, once it runs.
inline void onNextModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY2(modal, "no modal dialog open");
        act(modal);
    });
}

// Clicks opener, which runs a dialog of that object name modally, and runs
// act on it; a dialog act leaves open is cancelled through its ctrl_Cancel.
// Afterwards no modal dialog is open and the closed dialog is gone.
inline void clickIntoModal(QAbstractButton *opener, const QString &dialogName, std::function<void(QWidget *)> act)
{
    bool ran = false;
    QPointer<QWidget> dialog;
    onNextModal([&ran, &dialog, dialogName, act](QWidget *d) {
        QCOMPARE(d->objectName(), dialogName);
        ran = true;
        dialog = d;
        // As a window manager would: the dialog gets the keyboard.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        act(d);
        if (QApplication::activeModalWidget() == d)
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ctrl_Cancel")), Qt::LeftButton);
    });
    QVERIFY(opener->isVisible() && opener->isEnabled());
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!QApplication::activeModalWidget());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

inline QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline QStringList fieldNames(const omObject &o)
{
    QStringList out;
    for (const auto &f : o.fields)
        out << f->name;
    return out;
}
