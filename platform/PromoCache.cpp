#include "PromoCache.h"

#include <QSettings>

#include <memory>

namespace PromoCache {

namespace {

const QString keyNextUpdate = QStringLiteral("NextUpdate");
const QString keyContent = QStringLiteral("Content");

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanite"),
                                       QStringLiteral("Vesk"));
}

bool written(QSettings &settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}

Entry read()
{
    const auto settings = openStore();
    Entry entry;
    entry.present = settings->contains(keyNextUpdate);
    // Stored as ISO text; a date value reads too.
    entry.nextUpdate = settings->value(keyNextUpdate).toDate();
    entry.content = settings->value(keyContent).toString();
    return entry;
}

bool store(const QDate &nextUpdate, const QString &content)
{
    const auto settings = openStore();
    settings->setValue(keyNextUpdate, nextUpdate.toString(Qt::ISODate));
    settings->setValue(keyContent, content);
    return written(*settings);
}

bool clear()
{
    const auto settings = openStore();
    settings->remove(keyNextUpdate);
    settings->remove(keyContent);
    return written(*settings);
}

}
