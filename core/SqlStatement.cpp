/*
 * Wraps one prepared SQLite statement on a raw connection handle. The constructor prepares the
 * statement, the bind methods fill its parameters, step walks its rows and records a failure, and
 * the column readers turn the current row's values into texts. When preparing fails, binding and
 * stepping do nothing. Reals become texts through realTextView, which ignores the C locale.
 */
#include "SqlStatement.h"

#include "coreLog.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <charconv>
#include <cmath>
#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3 *handle, const QString &sql) : m_handle(handle)
{
    // A null handle marks the statement failed at once, so step and run return false.
    if (!handle) {
        m_failed = true;
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        // Clearing the pointer after finalizing makes the bind and step methods skip this
        // statement.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_failed = true;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

sqlite3 *SqlStatement::handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only a driver handle whose type name is sqlite3* is unwrapped; any other driver gives null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool SqlStatement::exec(sqlite3 *handle, const QString &sql)
{
    SqlStatement s(handle, sql);
    return s.run();
}

void SqlStatement::bind(const QVariantList &values)
{
    // Parameters are numbered from 1. Int and LongLong values bind as integers, null values as
    // NULL, and anything else as its string.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (!m_stmt)
            return;
        if (v.isNull())
            sqlite3_bind_null(m_stmt, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            bindInt(i + 1, v.toLongLong());
        else
            bindText(i + 1, v.toString());
    }
}

void SqlStatement::bindText(int index, const QString &text)
{
    if (!m_stmt)
        return;
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is freed when this call returns.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void SqlStatement::bindInt(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

void SqlStatement::bindView(int index, QStringView text)
{
    // A null pointer would bind NULL; an empty text stays an empty text.
    static const char16_t empty[1] = {0};
    if (m_stmt)
        sqlite3_bind_text16(m_stmt, index, text.isEmpty() ? empty : text.utf16(),
                            int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
}

void SqlStatement::bindUtf8(int index, const char *text, qsizetype size)
{
    // A null pointer would bind NULL; an empty text stays an empty text.
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, size > 0 ? text : "", int(size), SQLITE_STATIC);
}

void SqlStatement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // Clearing the failure lets the statement be stepped again after an error.
    m_failed = false;
}

bool SqlStatement::step()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Any result other than a row or the end counts as a failure, and step keeps returning false
    // until reset.
    if (rc != SQLITE_DONE) {
        m_failed = true;
        qCDebug(lcCore).noquote() << "SQL failed:" << errorText() << sqlite3_sql(m_stmt);
    }
    return false;
}

bool SqlStatement::run()
{
    while (step()) {
    }
    return !m_failed;
}

QString SqlStatement::errorText() const
{
    return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("no connection");
}

int SqlStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqlStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double SqlStatement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView SqlStatement::textView(int column, char *scratch) const
{
    // Integers and reals are written into the caller's scratch of textScratch bytes, and the view
    // points there. A text view points into SQLite's own buffer, which stays valid only until the
    // next step or reset. NULL gives an empty view.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QByteArrayView();
    case SQLITE_INTEGER: {
        const auto end = std::to_chars(scratch, scratch + textScratch,
                                       static_cast<long long>(sqlite3_column_int64(m_stmt, column)));
        return QByteArrayView(scratch, end.ptr - scratch);
    }
    case SQLITE_FLOAT:
        return realTextView(sqlite3_column_double(m_stmt, column), scratch);
    default: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
    }
    }
}

void SqlStatement::appendText(QByteArray &out, int column) const
{
    char scratch[textScratch];
    out.append(textView(column, scratch));
}

QByteArray SqlStatement::text(int column) const
{
    QByteArray out;
    appendText(out, column);
    return out;
}

QByteArrayView realTextView(double value, char *scratch)
{
    // std::to_chars writes printf's "%.15g" but always with a point: unlike
    // printf it ignores the C locale, which the application object sets from
    // the environment (a German one writes ","). No text is made per value.
    if (value == 0)
        value = 0; // Qt writes no sign on a zero
    // A whole number of at most 15 digits is written whole by "%.15g"; as an
    // integer it is written several times faster.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // For example, 42.0 gives "42" and -3.0 gives "-3"; the 1e15 bound keeps the cast within
        // long long.
        const auto end = std::to_chars(scratch, scratch + textScratch, static_cast<long long>(value));
        return QByteArrayView(scratch, end.ptr - scratch);
    }
    // Otherwise the shortest form with at most 15 significant digits is written: 0.1 gives "0.1"
    // and 1e20 gives "1e+20".
    const auto end = std::to_chars(scratch, scratch + textScratch, value, std::chars_format::general, 15);
    return QByteArrayView(scratch, end.ptr - scratch);
}

void appendRealText(QByteArray &out, double value)
{
    char scratch[textScratch];
    out.append(realTextView(value, scratch));
}

QByteArray realText(double value)
{
    QByteArray out;
    appendRealText(out, value);
    return out;
}
