/*
 * Runs a unit of work either as a top-level BEGIN IMMEDIATE transaction or, inside an active one,
 * as a savepoint with its own name. Whether a name is set chooses COMMIT or RELEASE, and ROLLBACK
 * or ROLLBACK TO. A failed statement keeps SQLite's message and whether it was a lock-out.
 */
#include "DbTransaction.h"
#include "SqlStatement.h"
#include "Translator.h"
#include "dbTables.h"

#include <sqlite3.h>

DbTransaction::DbTransaction(const QSqlDatabase &db) : m_handle(SqlStatement::handleOf(db))
{
    // Without a handle the unit never opens: commit() answers false and errorText() gives "no
    // connection".
    if (!m_handle) {
        m_error = QStringLiteral("no connection");
        return;
    }
    // Autocommit on means that no transaction is active, so this unit is the outermost.
    if (sqlite3_get_autocommit(m_handle)) {
        m_open = run(QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    // Savepoints nest by name; a counter keeps each one's name its own.
    static int counter = 0;
    // The third nested unit in the process, for example, is "vesk_unit_3"; the counter never goes
    // back.
    m_savepoint = QStringLiteral("vesk_unit_%1").arg(++counter);
    m_open = run(QLatin1String("SAVEPOINT ") + m_savepoint);
}

DbTransaction::~DbTransaction()
{
    rollback();
}

bool DbTransaction::run(const QString &sql)
{
    if (SqlStatement::exec(m_handle, sql))
        return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
    m_lockedOut = isLockedOutCode(sqlite3_extended_errcode(m_handle));
    return false;
}

QString DbTransaction::failureText(const Translator *translator, const char *lockedOutKey) const
{
    // Only a lock-out gets the translated key; any other failure shows SQLite's own text.
    if (!m_lockedOut)
        return m_error;
    const QString key = QString::fromUtf8(lockedOutKey);
    return translate(translator, key);
}

bool DbTransaction::commit()
{
    if (!m_open)
        return false;
    // A failed commit rolls back here, so the destructor later finds nothing open.
    if (!run(isOutermost() ? QStringLiteral("COMMIT") : QLatin1String("RELEASE ") + m_savepoint)) {
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void DbTransaction::rollback()
{
    if (!m_open)
        return;
    // Cleared before the statements run, so the destructor's call after this does nothing.
    m_open = false;
    if (isOutermost()) {
        // A failed COMMIT may have ended the transaction already.
        if (!sqlite3_get_autocommit(m_handle))
            SqlStatement::exec(m_handle, QStringLiteral("ROLLBACK"));
        return;
    }
    // ROLLBACK TO undoes the savepoint's work but keeps the savepoint, and RELEASE then removes
    // it; the outer transaction goes on.
    SqlStatement::exec(m_handle, QLatin1String("ROLLBACK TO ") + m_savepoint);
    SqlStatement::exec(m_handle, QLatin1String("RELEASE ") + m_savepoint);
}
