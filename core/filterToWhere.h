#pragma once

#include <QString>
#include <QVariantList>

// An SQL condition with its values, bound to the "?" placeholders in order.
struct SqlCondition {
    QString sql;         // empty: no condition
    QVariantList values;
    bool namesRecord = false; // the spec named the record to select
    int recordId = -1;
};

// The condition of a filter spec on the columns of `table` ("t<object id>"):
// elements "type|,field|.value" joined by "|:". Strings match as upper-cased
// substrings (the column through qupper, "%" and "_" literally), dates from
// the day on, switches and links by equality; a record id element names the
// record to select and adds no condition. Malformed elements are skipped.
SqlCondition filterToWhere(const QString &spec, const QString &table);

// The LIKE pattern (with ESCAPE '\') that finds `text` anywhere, literally.
QString likeContains(const QString &text);
