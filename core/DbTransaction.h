#pragma once

#include <QSqlDatabase>
#include <QString>

class Translator;
struct sqlite3;

// One unit of work on the connection that commits whole or not at all.
// Outside a transaction it begins one that holds the write lock at once;
// inside one it is a savepoint, so its work commits with the outer
// transaction and a failure undoes only its own part. SQLite's schema
// changes are transactional, so a table rebuild belongs in one too.
class DbTransaction
{
public:
    explicit DbTransaction(const QSqlDatabase &db);
    ~DbTransaction(); // rolls back what was not committed
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isOpen() const { return m_open; }
    bool isOutermost() const { return m_savepoint.isEmpty(); }
    // Commits (or releases the savepoint); false, with the error kept, when
    // that failed: everything is rolled back then.
    bool commit();
    void rollback();
    // The database's text of the last failure.
    const QString &errorText() const { return m_error; }
    // The last failure was another program's lock on the file.
    bool isLockedOut() const { return m_lockedOut; }
    // What the user is told of the last failure: the message of `lockedOutKey`
    // (a translation key) for another program's lock, else the database's text.
    QString failureText(const Translator *translator, const char *lockedOutKey) const;

private:
    bool run(const QString &sql);

    sqlite3 *m_handle = nullptr;
    QString m_savepoint; // empty for the outermost transaction
    bool m_open = false;
    QString m_error;
    bool m_lockedOut = false;
};
