#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

// One prepared statement on the SQLite handle of a QSQLITE connection.
// The request processor reads through it rather than through QSqlQuery so
// that a list of 100,000 records goes from SQLite's UTF-8 straight into the
// answer text, without a QVariant and a QString per cell.
class SqlStatement
{
public:
    SqlStatement(sqlite3 *handle, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    // The SQLite handle of an open QSQLITE connection, or null.
    static sqlite3 *handleOf(const QSqlDatabase &db);
    // Runs a statement without results (BEGIN, COMMIT, ROLLBACK ...).
    static bool exec(sqlite3 *handle, const QString &sql);

    bool isValid() const { return m_stmt != nullptr; }
    // Binds in order, from parameter 1: integers as integers, null as NULL,
    // everything else as text.
    void bind(const QVariantList &values);
    void bindText(int index, const QString &text);
    void bindInt(int index, qint64 value);
    // Binds the characters themselves, without a copy: they must stay
    // unchanged until the statement has run or been reset.
    void bindView(int index, QStringView text);
    // Binds UTF-8 bytes without a copy, on the same terms as bindView.
    void bindUtf8(int index, const char *text, qsizetype size);
    // Ready to run again; the bindings stay until replaced.
    void reset();
    // Next row: true while there is one. A failure also ends the rows; see failed().
    bool step();
    bool failed() const { return m_failed; }
    // Runs a statement without rows; true on success.
    bool run();
    QString errorText() const;

    int columnCount() const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The value as answer text: integers in decimal, reals with 15
    // significant digits, text as stored, NULL as the empty text.
    void appendText(QByteArray &out, int column) const;
    // The same text without a copy: SQLite's own bytes, valid until the next
    // step, or a number written into `scratch` (textScratch bytes).
    QByteArrayView textView(int column, char *scratch) const;
    QByteArray text(int column) const;

private:
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

// The room a number's text takes at most.
constexpr int textScratch = 40;

// A REAL as the answers carry it: general format, 15 significant digits,
// trailing zeros dropped ("3" for 3.0, "0.333333333333333" for 1/3).
QByteArray realText(double value);
void appendRealText(QByteArray &out, double value);
// The same, written into `scratch` (textScratch bytes).
QByteArrayView realTextView(double value, char *scratch);
