#pragma once

#include <QString>

// The list's sort spec "numeric:field:direction" ("1:4:DESC"): a number
// field sorts by its stored value, any other by its upper-cased text.
// Returns " ORDER BY ..." on the columns of `table`, or the empty text for a
// malformed spec (the rows then come in the statement's own order).
QString sortSpecOrderClause(const QString &spec, const QString &table);
