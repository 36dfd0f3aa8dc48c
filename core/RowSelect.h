#pragma once

#include "ColumnSpec.h"
#include "SqlStatement.h"
#include "filterToWhere.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

struct sqlite3;

// The rows of a list as the forms ask for them: one text per column spec,
// own columns of the object's table and link chains, filtered and sorted.
// It is one statement: each link chain is a LEFT JOIN per step on the
// linked table's record id, so a link costs an index lookup per row and a
// missing or deleted linked record gives the empty text. A chain through a
// table or column that does not exist gives the empty text in every row.
// Used by the list request and the CSV export.
class RowSelect
{
public:
    enum Problem {
        NoProblem,
        ColumnWithoutStep, // a column spec with no step at all
        MalformedChain     // a link step that is not two whole numbers
    };

    // `strictOwn`: an own column's object id must be a whole number too.
    RowSelect(sqlite3 *handle, int objectId, const QStringList &columnSpecs, bool strictOwn);

    Problem problem() const { return m_problem; }
    // False when no column spec is an own column: there are then no rows.
    bool hasOwnColumns() const { return m_hasOwn; }
    int columnCount() const { return m_columnCount; }

    // Starts the statement; false when it could not be prepared.
    bool start(const SqlCondition &condition, const QString &orderClause);
    bool next() { return m_statement && m_statement->step(); }
    // The rows ended by an error rather than at their end.
    bool failed() const { return m_statement && m_statement->failed(); }
    // The first column read as a record id.
    qint64 rowId() const { return m_statement->integer(0); }
    void appendCell(QByteArray &out, int column) const { m_statement->appendText(out, column); }
    // The cell's text without a copy (SqlStatement::textView).
    QByteArrayView cellView(int column, char *scratch) const { return m_statement->textView(column, scratch); }
    QByteArray cell(int column) const { return m_statement->text(column); }

private:
    bool stepExists(const ColumnStep &step);

    sqlite3 *m_handle;
    QString m_table;
    QString m_columns;
    QString m_joins;
    int m_columnCount = 0;
    bool m_hasOwn = false;
    Problem m_problem = NoProblem;
    std::unique_ptr<SqlStatement> m_statement;
};
