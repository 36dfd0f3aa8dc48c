/*
 * Reads the values that a document template asks for about one record and sends them back in a
 * single answer. The requested paths are first gathered into a map keyed by number, so numbers and
 * paths share one ascending order. One-step paths are read together with one SELECT on the
 * record's table. Any path that statement did not settle, including every path through links, is
 * then followed step by step, each step's column value naming the record of the next step.
 */
#include "templateValues.h"
#include "EngineHost.h"
#include "SqlStatement.h"
#include "Types.h"
#include "protocolText.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

namespace {

// A step "object|+field"; false unless both halves are whole numbers.
bool readStep(const QString &text, int *objectId, int *fieldId)
{
    const QStringList halves = text.split(QLatin1String(sep::KeyValue), Qt::SkipEmptyParts);
    if (halves.size() != 2)
        return false;
    bool okObject = false, okField = false;
    *objectId = protocolInt(halves.at(0), &okObject);
    *fieldId = protocolInt(halves.at(1), &okField);
    return okObject && okField;
}

QStringList pathSteps(const QString &path)
{
    return path.split(QLatin1String(sep::Step), Qt::SkipEmptyParts);
}

QString column(int fieldId)
{
    return QLatin1Char('f') + QString::number(fieldId);
}

void answerMalformedStep(EngineHost *host)
{
    host->dispatchAnswer(rcErrTemplate, QByteArray::number(int(rcErrTemplate)));
}

} // namespace

void templateValues(EngineHost *host, const QString &payload)
{
    const QStringList parts = payload.split(QLatin1String(sep::Part));
    // Fewer than four parts gets the generic wrong-format text, while parts beyond the fourth are
    // ignored.
    if (parts.size() < 4) {
        host->dispatchAnswer(rcErrTemplate, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    const int objectId = protocolInt(parts.at(0));
    const qint64 recordId = protocolInt(parts.at(1));
    const QString &fileName = parts.at(2);

    // Number to path; a later element with the same number replaces an earlier one.
    QMap<int, QString> table;
    // An element without exactly two non-empty cells is dropped silently: "5|,3|+2" maps number 5
    // to path "3|+2".
    for (const QString &element : parts.at(3).split(QLatin1String(sep::Element))) {
        const QStringList cells = element.split(QLatin1String(sep::Cell), Qt::SkipEmptyParts);
        if (cells.size() == 2)
            table.insert(protocolInt(cells.at(0)), cells.at(1));
    }
    // A QMap's keys() and values() come in the same ascending key order, so index i pairs
    // numbers[i] with paths[i].
    const QList<int> numbers = table.keys();
    const QStringList paths = table.values();

    // The values of the record itself, read together.
    QList<int> directPositions;
    QStringList directColumns;
    for (int i = 0; i < paths.size(); ++i) {
        const QStringList steps = pathSteps(paths.at(i));
        if (steps.size() != 1)
            continue;
        int stepObject = 0, fieldId = 0;
        // A malformed one-step path ends the whole request here with rcErrTemplate, before
        // anything is read.
        if (!readStep(steps.first(), &stepObject, &fieldId)) {
            answerMalformedStep(host);
            return;
        }
        directPositions << i;
        directColumns << column(fieldId);
    }

    QSqlDatabase *database = host->database();
    sqlite3 *db = database ? SqlStatement::handleOf(*database) : nullptr;
    // Without an open database, no answer is dispatched at all.
    if (!db)
        return;

    QList<QByteArray> values(paths.size());
    QList<bool> done(paths.size(), false);
    if (!directColumns.isEmpty()) {
        SqlStatement select(db, QLatin1String("SELECT ") + directColumns.join(QLatin1String(", ")) + QLatin1String(" FROM t")
                                    + QString::number(objectId) + QLatin1String(" WHERE f0 = ?"));
        if (select.isValid()) {
            select.bindInt(1, recordId);
            const bool row = select.step();
            // If the statement cannot be prepared or stepped, done stays false for every direct
            // path and the loop below reads each one alone. If it succeeds but finds no row, those
            // values stay empty and still count as done.
            if (!select.failed()) {
                for (int c = 0; c < directPositions.size(); ++c) {
                    const int i = directPositions.at(c);
                    if (row)
                        values[i] = select.text(c);
                    done[i] = true;
                }
            }
        }
    }

    // Paths through links, and the direct values the single statement could not read.
    for (int i = 0; i < paths.size(); ++i) {
        if (done.at(i))
            continue;
        // Each path starts at the requested record. For example, "3|+2|.4|+1" reads f2 of t3 where
        // f0 is recordId, then f1 of t4 where f0 equals that value.
        qint64 current = recordId;
        const QStringList steps = pathSteps(paths.at(i));
        for (int s = 0; s < steps.size(); ++s) {
            int stepObject = 0, fieldId = 0;
            if (!readStep(steps.at(s), &stepObject, &fieldId)) {
                answerMalformedStep(host);
                return;
            }
            SqlStatement select(db, QLatin1String("SELECT ") + column(fieldId) + QLatin1String(" FROM t")
                                        + QString::number(stepObject) + QLatin1String(" WHERE f0 = ?"));
            select.bindInt(1, current);
            const bool row = select.step();
            if (s + 1 < steps.size())
                current = row ? select.integer(0) : 0;
            else
                values[i] = row ? select.text(0) : QByteArray();
        }
    }

    // Every requested number appears in the answer, in ascending order, with an empty value when
    // nothing was read for it.
    QByteArray out = fileName.toUtf8();
    out.append(sep::Part);
    for (int i = 0; i < paths.size(); ++i) {
        if (i)
            out.append(sep::Element);
        out.append(QByteArray::number(numbers.at(i))).append(sep::Cell).append(values.at(i));
    }
    host->dispatchAnswer(rcTemplateData, out);
}
