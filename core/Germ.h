#pragma once

#include "Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class EngineHost;
class WorkProgress;
struct sqlite3;

// Answers one batch request of the forms (list and detail, record editor
// values, insert, update, delete): works through the items in order, one
// answer part per item, carries the current record from a list item to the
// detail items after it, and delivers the parts joined by "||" once, with
// the request's code. A malformed item ends the request without an answer;
// the changes of the items before it stay.
class Germ
{
public:
    // Does the whole batch; `requests` are the items, empty ones already dropped.
    Germ(EngineHost *host, RCode code, const QStringList &requests);
    ~Germ();

    static bool isBatchCode(int code);
    // The items of a batch payload: split at "||", empty items dropped.
    static QStringList batchItems(const QString &payload);

private:
    // False when the item ends the request without an answer.
    bool processItem(const QString &item, QByteArray *answer);
    // The connection, or null when it cannot be opened: the host has shown
    // why, and the request ends without an answer.
    sqlite3 *connection();
    void critical(const QString &text);

    QByteArray listRows(const QString &kind, const QStringList &parts);
    QByteArray detailValues(const QString &kind, const QString &columns);

    QByteArray modalRequest(int subCode, const QString &data);
    QByteArray recordControlValues(int subCode, const QString &data);
    QByteArray nextNumber(int subCode, const QString &data);
    QByteArray comboRows(int subCode, const QString &data);
    QByteArray recordFieldValues(int subCode, const QString &data);
    // Reads "record|:..." of msValues and msOtherTabValues; false after its box.
    bool readRecordId(const QStringList &pieces, int *recordId);
    // The values of one record for the given field ids, in that order;
    // empty texts when the record does not exist, false when the statement fails.
    bool readFields(const QList<int> &fieldIds, int recordId, QList<QByteArray> *values);

    QByteArray insertRecord(const QString &pairs);
    QByteArray updateRecord(int recordId, const QString &pairs);
    QByteArray deleteRows(const QString &ids);
    struct ColumnValue;
    bool collectColumns(const QString &pairs, QList<ColumnValue> *columns);
    // Runs one insert or update in a transaction of its own, the columns'
    // values and then `more` bound in order; false after its box.
    bool writeRecord(const QString &sql, const QList<ColumnValue> &columns, const QVariantList &more, qint64 *newId);
    // Clears, inside the open transaction, every link field that points at
    // one of the deleted records (ids are reused by SQLite).
    bool clearLinksTo(sqlite3 *db, const std::vector<qint64> &ids);

    EngineHost *m_host;
    RCode m_code;
    int m_objectId = -1;
    int m_recordId = -1;
    bool m_abandoned = false;
    // A list's long work, ended before its answer is handed over.
    std::unique_ptr<WorkProgress> m_listWork;
};
