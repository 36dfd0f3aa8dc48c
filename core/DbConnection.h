#pragma once

#include <QSqlDatabase>
#include <QString>

class Translator;

// The program's one SQLite connection, "db" on the file "Vesk.dat" in the
// current directory: checked and registered at start-up, opened on first
// use with qupper and qlower registered before anyone gets it, closed at
// shutdown. Failures are told through MessageSeam as critical "Error" boxes.
class DbConnection
{
public:
    explicit DbConnection(Translator *translator, const QString &fileName = QStringLiteral("Vesk.dat"),
                          const QString &connectionName = QStringLiteral("db"));
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Makes sure the file exists and can be written, then registers the
    // connection without opening it. False (and a box) when the file cannot.
    bool init();
    // The open connection, opening it now when needed; null (and a box) when
    // it cannot be opened. The next call tries again.
    QSqlDatabase *database();
    void close();
    // Opened already: asking does not open it.
    bool isOpen() const { return m_db.isOpen(); }

    QString fileName() const { return m_fileName; }

    // How long a statement waits for another writer's lock before it fails,
    // for the connections registered from now on; 0 (the default) keeps the
    // driver's five seconds. Tests shorten the wait.
    static void setBusyTimeout(int milliseconds);

private:
    QString tr(const char *key) const;
    void showError(const QString &text) const;

    Translator *m_translator;
    QString m_fileName;
    QString m_connectionName;
    QSqlDatabase m_db;
};
