/*
 * Turns a list's sort spec into an ORDER BY clause on one column of the given table, or into
 * nothing when the spec does not parse.
 */
#include "sortSpecOrderClause.h"
#include "protocolText.h"

#include <QStringList>

QString sortSpecOrderClause(const QString &spec, const QString &table)
{
    if (spec.isEmpty())
        return QString();
    // Because empty parts are skipped, ":4:DESC" gives only two parts and so no clause.
    const QStringList parts = spec.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QString();
    bool ok = false;
    const int fieldId = protocolInt(parts.at(1), &ok);
    const QString &direction = parts.at(2);
    if (!ok || (direction != QLatin1String("ASC") && direction != QLatin1String("DESC")))
        return QString();
    bool numeric = false;
    // A first part that is not a number, or is 0, sorts as text: "x:4:ASC" on table t3 gives "
    // ORDER BY qupper(t3.f4) COLLATE BINARY ASC".
    const int flag = protocolInt(parts.at(0), &numeric);
    const QString column = table + QLatin1String(".f") + QString::number(fieldId);
    if (numeric && flag != 0)
        return QLatin1String(" ORDER BY ") + column + QLatin1String(" COLLATE BINARY ") + direction;
    return QLatin1String(" ORDER BY qupper(") + column + QLatin1String(") COLLATE BINARY ") + direction;
}
