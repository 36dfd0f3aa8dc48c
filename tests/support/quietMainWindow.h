#pragma once

#include "PromoCache.h"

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
