/*
 * Wraps one named SQLite connection. init() probes the file and registers the connection;
 * database() opens it on demand and registers the SQL functions after each successful open; the
 * destructor closes and unregisters it. Each failure shows a critical box with translated text.
 */
#include "DbConnection.h"
#include "MessageSeam.h"
#include "Translator.h"
#include "dbTables.h"

#include <QFile>
#include <QSqlError>

namespace {
// Shared by every connection in the process, and read only when init() registers one.
int busyTimeout = 0;
}

void DbConnection::setBusyTimeout(int milliseconds)
{
    busyTimeout = milliseconds;
}

DbConnection::DbConnection(Translator *translator, const QString &fileName, const QString &connectionName)
    : m_translator(translator), m_fileName(fileName), m_connectionName(connectionName)
{
}

DbConnection::~DbConnection()
{
    close();
    // removeDatabase wants every handle to the connection released, so m_db is emptied first; a
    // connection that init() never registered is not removed.
    const bool registered = m_db.isValid();
    m_db = QSqlDatabase();
    if (registered)
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString DbConnection::tr(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    return translate(m_translator, k);
}

void DbConnection::showError(const QString &text) const
{
    MessageSeam::show(MessageSeam::Critical, tr("Error"), text);
}

bool DbConnection::init()
{
    // Only a probe: the driver opens the database later, on first use.
    QFile probe(m_fileName);
    // Opening for ReadWrite creates a missing file, so a fresh folder gets an empty database file.
    if (!probe.open(QIODevice::ReadWrite)) {
        showError(tr("Cannot load file %1").arg(m_fileName));
        return false;
    }
    probe.close();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_fileName);
    if (busyTimeout > 0)
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
    return true;
}

QSqlDatabase *DbConnection::database()
{
    if (m_db.isOpen())
        return &m_db;
    if (m_db.isValid() && m_db.open()) {
        // SQL functions belong to the open handle, so a connection that was closed and opened
        // again gets them again here.
        registerSqlFunctions(m_db);
        return &m_db;
    }
    // With no registered connection there is no driver error, and the box shows only the
    // translated prefix.
    const QSqlError error = m_db.isValid() ? m_db.lastError() : QSqlError();
    QString text = tr("Cannot open database") + QLatin1String(": ") + error.databaseText() + error.driverText();
    showError(text);
    return nullptr;
}

void DbConnection::close()
{
    if (m_db.isOpen())
        m_db.close();
}
