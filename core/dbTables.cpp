#include "dbTables.h"
#include "coreLog.h"
#include "DbTransaction.h"
#include "FaultPoint.h"
#include "SqlStatement.h"
#include "WorkProgress.h"
#include "syncWhilePainting.h"
#include "sqlNames.h"
#include "MessageSeam.h"
#include "Types.h"
#include "cmn.h"
#include "omObject.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>
#include <limits>
#include <sqlite3.h>

namespace {

const QString kDatabaseError = QStringLiteral("Database error");
// Rows per step of a table copy; 0: about a hundredth of the table.
qint64 copyBatch = 0;

const char *sqlType(int fieldType)
{
    switch (fieldType) {
    case ftString: return "TEXT";
    case ftNumber: return "REAL";
    case ftDate:
    case ftSwitch:
    case ftObject: return "INTEGER";
    default: return nullptr;
    }
}

// Column names and SQL types of a table, in table order; empty when the
// table does not exist.
bool tableColumns(QSqlDatabase db, int objectId, QList<QPair<QString, QString>> *columns, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sqlNames::table(objectId)))) {
        *error = q.lastError().databaseText();
        return false;
    }
    while (q.next())
        columns->append(qMakePair(q.value(1).toString(), q.value(2).toString()));
    return true;
}

// The upper or lower case of every code point below U+0800 that QString
// maps to one code point below U+0800; `special` where it maps otherwise.
struct TwoByteCase {
    static constexpr quint16 special = 0xffff;
    quint16 folded[0x800];
    explicit TwoByteCase(bool upper)
    {
        for (int cp = 0; cp < 0x800; ++cp) {
            const QString one = QChar(char16_t(cp));
            const QString mapped = upper ? one.toUpper() : one.toLower();
            folded[cp] = mapped.size() == 1 && mapped.at(0).unicode() < 0x800 ? mapped.at(0).unicode() : special;
        }
    }
};

const TwoByteCase &twoByteCase(bool upper)
{
    static const TwoByteCase upperCase(true), lowerCase(false);
    return upper ? upperCase : lowerCase;
}

template <bool upper>
char foldedAscii(unsigned char c)
{
    return char(upper ? (c >= 'a' && c <= 'z' ? c - 32 : c) : (c >= 'A' && c <= 'Z' ? c + 32 : c));
}

// One pass: ASCII, the common case of a sort or a filter, folds byte by byte
// exactly as QString does; letters of two UTF-8 bytes (Latin, Greek,
// Cyrillic ...) fold through a table made once from QString's own mapping;
// a text with any other character takes QString's way whole.
template <bool upper>
void caseFunction(sqlite3_context *context, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    const int size = sqlite3_value_bytes(argv[0]);
    char *out = static_cast<char *>(sqlite3_malloc(size + 1));
    if (!out) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const TwoByteCase &table = twoByteCase(upper);
    int n = 0;
    int i = 0;
    for (; i < size; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            out[n++] = foldedAscii<upper>(c);
            continue;
        }
        if (c < 0xc2 || c >= 0xe0 || i + 1 >= size || (text[i + 1] & 0xc0) != 0x80)
            break;
        const quint16 folded = table.folded[((c & 0x1f) << 6) | (text[i + 1] & 0x3f)];
        if (folded == TwoByteCase::special)
            break;
        if (folded < 0x80) {
            out[n++] = char(folded);
        } else {
            out[n++] = char(0xc0 | (folded >> 6));
            out[n++] = char(0x80 | (folded & 0x3f));
        }
        ++i;
    }
    if (i >= size) {
        out[n] = 0;
        sqlite3_result_text(context, out, n, sqlite3_free);
        return;
    }
    sqlite3_free(out);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(text), size);
    const QByteArray folded = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

void qupper(sqlite3_context *context, int, sqlite3_value **argv)
{
    caseFunction<true>(context, argv);
}

void qlower(sqlite3_context *context, int, sqlite3_value **argv)
{
    caseFunction<false>(context, argv);
}

}

QString sqlErrorText(const QSqlError &error)
{
    return QStringLiteral("%1(%2)").arg(error.driverText(), error.databaseText());
}

const char *const kDatabaseInUse =
    "The database is in use by another program. Close it and start this program again once the database is free.";

const char *const kSaveRefusedInUse =
    "The database is in use by another copy of the program or by another program, and nothing was saved. The editor "
    "keeps what you typed: save again once the other program is done.";
const char *const kImportRefusedInUse =
    "The database is in use by another copy of the program or by another program, and nothing was imported. Import "
    "the file again once the other program is done.";
const char *const kStructureRefusedInUse =
    "The database is in use by another copy of the program or by another program, and the structure was not "
    "changed. Make the change again once the other program is done.";

bool isLockedOutCode(int sqliteCode)
{
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isLockedOut(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isLockedOutCode(code);
}

bool db_createTable(QSqlDatabase db, int objectId)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (f0 INTEGER PRIMARY KEY)").arg(sqlNames::table(objectId)))) {
        criticalBox(kDatabaseError, QStringLiteral("Create table error: %1.").arg(q.lastError().databaseText()));
        return false;
    }
    return true;
}

void db_deleteTable(QSqlDatabase db, int objectId)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DROP TABLE %1").arg(sqlNames::table(objectId))))
        criticalBox(kDatabaseError, QStringLiteral("Delete table error: %1.").arg(q.lastError().databaseText()));
}

bool db_addColumns(QSqlDatabase db, omObject *object, Translator *translator)
{
    if (!object)
        return false;
    QList<QPair<QString, QString>> existing;
    QString error;
    if (!tableColumns(db, object->id, &existing, &error)) {
        criticalBox(kDatabaseError, error);
        return false;
    }

    // Every column the fields need, value column first for a date.
    QList<QPair<QString, QString>> wanted;
    for (const auto &field : object->fields) {
        if (field->type == ftLabel)
            continue;
        const char *type = sqlType(field->type);
        if (!type) {
            criticalBox(kDatabaseError,
                        QStringLiteral("Unknown database type: ") + cmn::fieldTypeName(translator, field->type));
            return false;
        }
        const QString column = QLatin1Char('f') + QString::number(field->id);
        wanted.append(qMakePair(column, QString::fromLatin1(type)));
        if (field->type == ftDate) {
            wanted.append(qMakePair(column + QLatin1String("_d"), QStringLiteral("INTEGER")));
            wanted.append(qMakePair(column + QLatin1String("_m"), QStringLiteral("INTEGER")));
        }
    }

    const QString table = sqlNames::table(object->id);
    QStringList statements;
    if (existing.isEmpty()) {
        QStringList defs{QStringLiteral("f0 INTEGER PRIMARY KEY")};
        for (const auto &c : wanted)
            defs << c.first + QLatin1Char(' ') + c.second;
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(table, defs.join(QLatin1String(", ")));
    } else {
        QSet<QString> have;
        for (const auto &c : existing)
            have.insert(c.first);
        for (const auto &c : wanted)
            if (!have.contains(c.first))
                statements << QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, c.first, c.second);
    }
    if (statements.isEmpty())
        return true;

    QElapsedTimer timer;
    timer.start();
    DbTransaction transaction(db);
    if (!transaction.isOpen()) {
        criticalBox(kDatabaseError, QStringLiteral("Edit table error: %1.").arg(transaction.errorText()));
        return false;
    }
    QSqlQuery q(db);
    for (const QString &statement : statements) {
        if (!q.exec(statement)) {
            const QString text = q.lastError().databaseText();
            q.finish();
            transaction.rollback();
            criticalBox(kDatabaseError, existing.isEmpty() ? QStringLiteral("Create table error: %1.").arg(text)
                                                           : QStringLiteral("Edit table error: %1.").arg(text));
            return false;
        }
    }
    q.finish();
    if (!transaction.commit()) {
        criticalBox(kDatabaseError, QStringLiteral("Edit table error: %1.").arg(transaction.errorText()));
        return false;
    }
    if (timer.elapsed() > 500)
        qCDebug(lcCore, "#db_addColumns. Time elapsed: %d ms", int(timer.elapsed()));
    return true;
}

QString db_deleteColumn(QSqlDatabase db, int objectId, const QString &column)
{
    return db_deleteColumns(db, objectId, QStringList{column});
}

QString db_deleteColumns(QSqlDatabase db, int objectId, const QStringList &columns)
{
    QElapsedTimer timer;
    timer.start();
    QList<QPair<QString, QString>> existing;
    QString error;
    if (!tableColumns(db, objectId, &existing, &error))
        return error;

    // Each column itself and, for a date, its day and month columns; f1 must
    // not take f10 or f1x with it, so names are compared whole.
    QSet<QString> dropped;
    for (const QString &column : columns)
        dropped << column << column + QLatin1String("_d") << column + QLatin1String("_m");
    QStringList defs, names;
    for (const auto &c : existing) {
        if (dropped.contains(c.first))
            continue;
        names << c.first;
        defs << (c.first == QLatin1String("f0") ? QStringLiteral("f0 INTEGER PRIMARY KEY")
                                                : c.first + QLatin1Char(' ') + c.second);
    }
    const QString table = sqlNames::table(objectId);
    if (existing.isEmpty())
        return QStringLiteral("no such table: ") + table;
    if (names.size() == existing.size())
        return QString();
    sqlite3 *handle = SqlStatement::handleOf(db);
    if (!handle)
        return QStringLiteral("no connection");
    DbTransaction transaction(db);
    if (!transaction.isOpen())
        return transaction.errorText();
    qint64 rows = 0;
    {
        SqlStatement count(handle, QLatin1String("SELECT COUNT(*) FROM ") + table);
        if (count.step())
            rows = count.integer(0);
    }
    // One copy for all the columns, in record-id order and in steps, so the
    // overlay counts the records and the window keeps painting.
    auto fail = [&](const QString &what, const QString &text) {
        transaction.rollback();
        return text.isEmpty() ? QStringLiteral("%1 failed").arg(what) : text;
    };
    // The overlay stays up to the renamed table and counts the rows twice:
    // copied, then removed from the old table.
    WorkProgress work(handle, QStringLiteral("Object structure"), rows, 2);
    const QString create = QStringLiteral("CREATE TABLE %1_new (%2)").arg(table, defs.join(QLatin1String(", ")));
    if (!SqlStatement::exec(handle, create))
        return fail(create, QString::fromUtf8(sqlite3_errmsg(handle)));
    {
        // About a hundred steps, each short enough for the window to paint.
        const qint64 step = copyBatch > 0 ? copyBatch : std::clamp<qint64>(rows / 100, 1000, 20000);
        // From the smallest id on, whatever it is: each step starts one past
        // the last id the step before copied.
        const QString copySql = QStringLiteral("INSERT INTO %1_new SELECT %2 FROM %1 WHERE f0 >= ? ORDER BY f0 LIMIT %3")
                                    .arg(table, names.join(QLatin1String(", ")), QString::number(step));
        SqlStatement copy(handle, copySql);
        if (!copy.isValid())
            return fail(copySql, copy.errorText());
        qint64 from = std::numeric_limits<qint64>::min(), done = 0;
        std::vector<qint64> stepEnds;
        for (;;) {
            copy.bindInt(1, from);
            if (!copy.run())
                return fail(copySql, copy.errorText());
            const int copied = sqlite3_changes(handle);
            copy.reset();
            if (copied <= 0)
                break;
            const qint64 last = sqlite3_last_insert_rowid(handle);
            stepEnds.push_back(last);
            done += copied;
            work.step(done);
            faultPoint("rows-copied");
            if (copied < step || last == std::numeric_limits<qint64>::max())
                break;
            from = last + 1;
        }
        // The system SQLite overwrites each page it frees (secure delete), so
        // a DROP of the full table is one step of half a second or more at a
        // million rows that no progress handler breaks. Emptied in the
        // copy's steps first, the old table leaves the DROP its root alone.
        const QString emptySql = QStringLiteral("DELETE FROM %1 WHERE f0 <= ?").arg(table);
        SqlStatement empty(handle, emptySql);
        if (!empty.isValid())
            return fail(emptySql, empty.errorText());
        for (const qint64 end : stepEnds) {
            empty.bindInt(1, end);
            if (!empty.run())
                return fail(emptySql, empty.errorText());
            empty.reset();
            done += sqlite3_changes(handle);
            work.step(done);
            faultPoint("rows-removed");
        }
    }
    if (const QString drop = QStringLiteral("DROP TABLE %1").arg(table); !SqlStatement::exec(handle, drop))
        return fail(drop, QString::fromUtf8(sqlite3_errmsg(handle)));
    faultPoint("old-table-dropped");
    if (const QString rename = QStringLiteral("ALTER TABLE %1_new RENAME TO %1").arg(table);
        !SqlStatement::exec(handle, rename))
        return fail(rename, QString::fromUtf8(sqlite3_errmsg(handle)));
    faultPoint("new-table-renamed");
    // The copy reaches the disk while the window paints; the change's
    // commit, which follows, then finds little left to sync.
    if (!syncWhilePainting(handle, work))
        return fail(QString(), QStringLiteral("The database could not be written to the disk."));
    if (!transaction.commit())
        return transaction.errorText();
    qCDebug(lcCore, "#db_deleteColumns. Time elapsed: %d ms", int(timer.elapsed()));
    return QString();
}

void db_setCopyBatch(qint64 rows)
{
    copyBatch = rows;
}

void registerSqlFunctions(sqlite3 *handle)
{
    if (!handle)
        return;
    sqlite3_create_function_v2(handle, "qupper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, qupper, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(handle, "qlower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, qlower, nullptr,
                               nullptr, nullptr);
}

bool registerSqlFunctions(QSqlDatabase db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        return false;
    registerSqlFunctions(handle);
    return true;
}
