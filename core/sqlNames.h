#pragma once

#include <QString>

// Table and column names come from integer ids only, so no user text ever
// reaches an identifier: table "t<object id>", column "f<field id>".
namespace sqlNames {
inline QString table(int objectId)
{
    return QLatin1Char('t') + QString::number(objectId);
}

inline QString column(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}
}
