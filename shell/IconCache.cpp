/*
 * Keeps one QIcon per path for the whole run: icon() builds it at the first request and returns
 * the stored one afterwards, and fieldKind() maps each field kind number to its resource through
 * icon(). The map is emptied by a routine that runs when the application object goes.
 */
#include "IconCache.h"

#include "Types.h"

#include <QCoreApplication>
#include <QHash>

namespace {
QHash<QString, QIcon> &icons()
{
    static QHash<QString, QIcon> made;
    // Runs once, at the first call, so the clearing routine is registered only a single time.
    static const bool cleared = [] {
        // The pixmaps go before the toolkit does, not after it at exit.
        qAddPostRoutine([] { made.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return made;
}
}

QIcon IconCache::icon(const QString &path)
{
    QHash<QString, QIcon> &made = icons();
    auto it = made.find(path);
    if (it == made.end())
        it = made.insert(path, QIcon(path));
    return it.value();
}

QIcon IconCache::fieldKind(int type)
{
    switch (type) {
    case ftString: return icon(QStringLiteral(":/field/img/field/string.ico"));
    case ftNumber: return icon(QStringLiteral(":/field/img/field/number.ico"));
    case ftDate: return icon(QStringLiteral(":/field/img/field/date.ico"));
    case ftSwitch: return icon(QStringLiteral(":/field/img/field/radio.ico"));
    case ftObject: return icon(QStringLiteral(":/field/img/field/object.ico"));
    case ftLabel: return icon(QStringLiteral(":/field/img/field/label.ico"));
    default: return QIcon();
    }
}
