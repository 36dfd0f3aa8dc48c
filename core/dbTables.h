#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

class Translator;
class omObject;
struct sqlite3;

// Table "t<id>" of an object: f0 INTEGER PRIMARY KEY, then one column
// "f<field id>" per field (a date adds "f<id>_d" and "f<id>_m").
// Table and column names are built from integer ids only.

// Creates a new object's table with the record-id column only.
bool db_createTable(QSqlDatabase db, int objectId);
// Drops a deleted object's table.
void db_deleteTable(QSqlDatabase db, int objectId);
// Adds the columns the object's table lacks, creating the table when it is
// missing; all in one transaction. False (and a "Database error" box) when a
// statement fails.
bool db_addColumns(QSqlDatabase db, omObject *object, Translator *translator);
// Removes one field's column ("f<id>") and its day and month columns by
// rebuilding the table. Empty on success, else the database's error text.
QString db_deleteColumn(QSqlDatabase db, int objectId, const QString &column);
// The same for several fields' columns, in one rebuild of the table.
QString db_deleteColumns(QSqlDatabase db, int objectId, const QStringList &columns);
// Rows per step of that rebuild's copy, for tests; 0 (the default) takes
// about a hundredth of the table, 1,000 to 20,000 rows.
void db_setCopyBatch(qint64 rows);

// "%1(%2)": the driver text and the database text of the error.
QString sqlErrorText(const QSqlError &error);

// The message (a translation key) for a start that another program's lock
// on the file refused beyond the busy timeout.
extern const char *const kDatabaseInUse;
// The same for a record save, an import and a structure change while the
// program runs: another copy or another program writes, and nothing of
// this one's change was stored.
extern const char *const kSaveRefusedInUse;
extern const char *const kImportRefusedInUse;
extern const char *const kStructureRefusedInUse;
// SQLite's busy or locked result, plain or extended.
bool isLockedOutCode(int sqliteCode);
bool isLockedOut(const QSqlError &error);

// Registers qupper and qlower (Unicode case mapping) on an open connection.
void registerSqlFunctions(sqlite3 *handle);
// The same for a connection of the QSQLITE driver; false when it has no
// SQLite handle.
bool registerSqlFunctions(QSqlDatabase db);
