#pragma once

#include "PromoCache.h"
#include "ctorFixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <functional>

#include <QDate>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// A real main window shows the promo page, which reads the user's settings
// store and may download. Keep both inside the test: the store in a
// temporary folder, the site on a loopback port nobody listens on, and a
// fresh cache so that no connection is tried at all.
class QuietPromo
{
public:
    QuietPromo()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            port = probe.serverPort();
        probe.close();
        qputenv("VESK_SITE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
    }
    ~QuietPromo() { qunsetenv("VESK_SITE_URL"); }

    // A page stored today, reused for the next days.
    static bool freshCache()
    {
        return PromoCache::store(QDate::currentDate().addDays(3), QStringLiteral("<p>cached news</p>"));
    }

    QTemporaryDir store;
    quint16 port = 1;
};

// Each test case runs in a folder of its own below the suite's folder.
inline void enterCaseFolder()
{
    static int n = 0;
    const QString dir = QStringLiteral("case%1").arg(++n);
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
}

// Triggers the window's action, which runs the dialog of that object name
// modally, and runs act on it once it is up; a dialog that act left open is
// rejected.
template<class Dialog>
void runModal(QWidget *window, const char *actionName, const char *dialogName,
              const std::function<void(Dialog *)> &act)
{
    bool ran = false;
    onNextModal([&](QWidget *modal) {
        ran = true;
        auto *dialog = qobject_cast<QDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(modal->objectName(), QString::fromLatin1(dialogName));
        act(static_cast<Dialog *>(dialog));
        if (modal->isVisible())
            dialog->reject();
    });
    window->findChild<QAction *>(QLatin1String(actionName))->trigger();
    QVERIFY(ran);
}
