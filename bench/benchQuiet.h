#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

// A benchmark's main window reads the user's settings store and may fetch
// the welcome page into the user's cache. Before the application starts,
// this gives the process (and the programs it starts) a settings and cache
// folder of its own below `folder` and a site address on a closed loopback
// port, so a run neither touches the user's files nor the network.
inline void quietBenchEnvironment(const QString &folder)
{
    const QString config = folder + QStringLiteral("/.config"), cache = folder + QStringLiteral("/.cache");
    QDir().mkpath(config);
    QDir().mkpath(cache);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    qputenv("VESK_SITE_URL", "http://127.0.0.1:9");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
}
