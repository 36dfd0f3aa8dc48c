/*
 * Turns a filter spec into an SQL condition with bound values. Each well-formed element adds one
 * term, and the terms are joined by AND. Its value goes into condition.values in the same order as
 * the term's "?", so binding stays aligned. likeContains builds the substring patterns, and
 * numberValue binds compared numbers as integers.
 */
#include "filterToWhere.h"
#include "coreLog.h"
#include "protocolText.h"
#include "Types.h"

#include <QDebug>
#include <QStringList>

QString likeContains(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        // A backslash goes before each %, _ and backslash, to match the ESCAPE '\' of the terms;
        // for example, "5%_a" gives "%5\%\_a%".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

// A number the filter compares with goes in as the integer it reads as;
// a value that is none stays text, which no integer column equals.
static QVariant numberValue(const QString &value)
{
    bool ok = false;
    const int n = protocolInt(value, &ok);
    return ok ? QVariant(n) : QVariant(value);
}

SqlCondition filterToWhere(const QString &spec, const QString &table)
{
    SqlCondition condition;
    // An empty spec gives empty sql and no values.
    if (spec.isEmpty())
        return condition;
    QStringList terms;
    const QStringList elements = spec.split(QLatin1String(sep::Element), Qt::SkipEmptyParts);
    for (const QString &element : elements) {
        const QStringList pair = element.split(QLatin1String(sep::Cell));
        if (pair.size() != 2) {
            qCDebug(lcCore) << " pair.count() != 2";
            continue;
        }
        const int type = protocolInt(pair.at(0));
        const QStringList filterPair = pair.at(1).split(QLatin1String(sep::Step));
        if (filterPair.size() != 2) {
            qCDebug(lcCore) << "filterPair.count() != 2";
            continue;
        }
        bool ok = false;
        const int fieldId = protocolInt(filterPair.at(0), &ok);
        if (!ok)
            continue;
        const QString &value = filterPair.at(1);
        // For this type the number in the field slot is the record id; a later record-id element
        // overwrites an earlier one.
        if (type == ftRecordId) {
            condition.namesRecord = true;
            condition.recordId = fieldId;
            continue;
        }
        const QString column = table + QLatin1String(".f") + QString::number(fieldId);
        switch (type) {
        case ftString:
            // The value is upper-cased before escaping and the column goes through qupper, so both
            // sides are compared upper-cased.
            terms << QLatin1String("qupper(") + column + QLatin1String(") LIKE ? ESCAPE '\\'");
            condition.values << likeContains(value.toUpper());
            break;
        case ftDate:
            terms << column + QLatin1String(" >= ?");
            condition.values << numberValue(value);
            break;
        case ftSwitch:
        case ftObject:
            terms << column + QLatin1String(" = ?");
            condition.values << numberValue(value);
            break;
        default:
            // Any other type matches as a plain substring, without case folding.
            terms << column + QLatin1String(" LIKE ? ESCAPE '\\'");
            condition.values << likeContains(value);
            break;
        }
    }
    condition.sql = terms.join(QLatin1String(" AND "));
    return condition;
}
