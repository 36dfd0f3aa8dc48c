/*
 * The constructor builds the column list and LEFT JOIN clauses of one SELECT over table
 * t<objectId>, and start prepares it with the caller's condition and order clause. Own columns
 * read t<id>.f<field>. Each link chain joins one aliased table per step, matching that table's f0
 * to the field reached by the step before. A chain that does not parse, or that names a missing
 * table or column, becomes a NULL column, so the column count matches the specs.
 */
#include "RowSelect.h"
#include "ColumnSpec.h"

RowSelect::RowSelect(sqlite3 *handle, int objectId, const QStringList &columnSpecs, bool strictOwn)
    : m_handle(handle), m_table(QLatin1Char('t') + QString::number(objectId))
{
    QList<ColumnSpec> specs;
    specs.reserve(columnSpecs.size());
    for (const QString &text : columnSpecs) {
        specs.append(ColumnSpec(text));
        // A spec without steps stops the constructor with the column list unbuilt, and start then
        // refuses to run.
        if (!specs.last().hasSteps()) {
            m_problem = ColumnWithoutStep;
            return;
        }
        m_hasOwn = m_hasOwn || specs.last().isOwn(strictOwn);
    }
    m_columnCount = int(specs.size());

    // Link chains start from each row's first text, its record id.
    const QString key = !specs.isEmpty() && specs.first().isOwn(strictOwn)
                            ? m_table + QLatin1String(".f") + QString::number(specs.first().ownFieldId())
                            : m_table + QLatin1String(".f0");
    QStringList columns;
    int alias = 0;
    QList<ColumnStep> steps;
    for (const ColumnSpec &spec : specs) {
        if (spec.isOwn(strictOwn)) {
            columns << m_table + QLatin1String(".f") + QString::number(spec.ownFieldId());
            continue;
        }
        if (!spec.chain(&steps)) {
            m_problem = MalformedChain;
            columns << QStringLiteral("NULL");
            continue;
        }
        bool exists = true;
        for (const ColumnStep &step : steps)
            exists = exists && stepExists(step);
        if (!exists) {
            columns << QStringLiteral("NULL");
            continue;
        }
        // Each chain starts again from the key, while the alias counter runs across all columns so
        // join names stay unique. With key t5.f0 and steps (object 7, field 3) then (object 9,
        // field 2), this gives j1 ON j1.f0 = t5.f0 and j2 ON j2.f0 = j1.f3, and the column reads
        // j2.f2.
        QString from = key;
        for (const ColumnStep &step : steps) {
            const QString name = QLatin1Char('j') + QString::number(++alias);
            m_joins += QLatin1String(" LEFT JOIN t") + QString::number(step.objectId) + QLatin1String(" AS ") + name
                       + QLatin1String(" ON ") + name + QLatin1String(".f0 = ") + from;
            from = name + QLatin1String(".f") + QString::number(step.fieldId);
        }
        columns << from;
    }
    m_columns = columns.join(QLatin1String(", "));
}

bool RowSelect::stepExists(const ColumnStep &step)
{
    // The probe is only prepared, never stepped; preparing fails when the table or the field does
    // not exist.
    SqlStatement probe(m_handle, QLatin1String("SELECT f0, f") + QString::number(step.fieldId) + QLatin1String(" FROM t")
                                     + QString::number(step.objectId));
    return probe.isValid();
}

bool RowSelect::start(const SqlCondition &condition, const QString &orderClause)
{
    m_statement.reset();
    // Without own columns, or after a spec with no steps, there is no usable column list to
    // select.
    if (!m_hasOwn || m_problem == ColumnWithoutStep)
        return false;
    QString sql = QLatin1String("SELECT ") + m_columns + QLatin1String(" FROM ") + m_table + m_joins;
    if (!condition.sql.isEmpty())
        sql += QLatin1String(" WHERE ") + condition.sql;
    sql += orderClause;
    m_statement = std::make_unique<SqlStatement>(m_handle, sql);
    if (!m_statement->isValid()) {
        m_statement.reset();
        return false;
    }
    m_statement->bind(condition.values);
    return true;
}
