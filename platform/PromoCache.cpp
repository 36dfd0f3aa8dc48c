/*
 * Reads, writes and removes the promo page's three keys in the user's settings store, opening a
 * fresh QSettings for each call. store and clear sync and report whether the store took the write,
 * while read reports presence by the date key alone.
 */
#include "PromoCache.h"

#include <QSettings>

#include <memory>

namespace PromoCache {

namespace {

const QString keyNextUpdate = QStringLiteral("NextUpdate");
const QString keyContent = QStringLiteral("Content");
const QString keyLanguage = QStringLiteral("Language");

std::unique_ptr<QSettings> openStore()
{
    // Native format in user scope: every call reaches the same per-user store by organization and
    // application name.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanite"),
                                       QStringLiteral("Vesk"));
}

bool written(QSettings &settings)
{
    // sync pushes pending changes to storage, so status() can tell a write that did not persist.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}

Entry read()
{
    const auto settings = openStore();
    Entry entry;
    // Presence goes by NextUpdate alone; a missing content or language reads as an empty string.
    entry.present = settings->contains(keyNextUpdate);
    // Stored as ISO text; a date value reads too.
    entry.nextUpdate = settings->value(keyNextUpdate).toDate();
    entry.content = settings->value(keyContent).toString();
    entry.language = settings->value(keyLanguage).toString();
    return entry;
}

bool store(const QDate &nextUpdate, const QString &content, const QString &language)
{
    const auto settings = openStore();
    settings->setValue(keyNextUpdate, nextUpdate.toString(Qt::ISODate));
    settings->setValue(keyContent, content);
    // An empty language removes the key, so shownIn lets that page show in any language.
    if (language.isEmpty())
        settings->remove(keyLanguage);
    else
        settings->setValue(keyLanguage, language);
    return written(*settings);
}

bool shownIn(const Entry &entry, const QString &language)
{
    return entry.language.isEmpty() || entry.language == language;
}

bool clear()
{
    const auto settings = openStore();
    settings->remove(keyNextUpdate);
    settings->remove(keyContent);
    settings->remove(keyLanguage);
    return written(*settings);
}

}
