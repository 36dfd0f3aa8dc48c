#pragma once

#include <QDate>
#include <QString>

// The promo page's cache: the last page shown and the last day it is used.
// It lives in the user's own settings store (organization "Orvanite",
// application "Vesk"), which the user can always write; a machine-wide store
// is writable only by root, and a failed write there still reads back inside
// the process, so the cache would seem to work and never persist.
namespace PromoCache {

struct Entry {
    bool present = false;  // the store has "NextUpdate" at all
    QDate nextUpdate;      // invalid when the stored text is no date
    QString content;
    QString language;      // the interface language of the page; empty when not kept
};

Entry read();
// Stores the page, its last day and its language; false when the store
// could not be written.
bool store(const QDate &nextUpdate, const QString &content, const QString &language = QString());
// Whether a stored page may be shown in this interface language: a page in
// another language is not (a page stored without its language may).
bool shownIn(const Entry &entry, const QString &language);
// Removes both keys, so the next start downloads again.
bool clear();

}
