/*
 * Builds the text of a CSV export for one table and sends it back through the host. The payload is
 * split into five parts, and the table part gives the object id. A count query using the filter's
 * WHERE clause decides whether any rows are read. RowSelect then walks the rows in sort order
 * while WorkProgress is stepped once per line. The first cell found holding a semicolon stops the
 * walk, and the answer becomes a rich-text refusal instead of the data.
 */
#include "csvExportText.h"
#include "ColumnSpec.h"
#include "EngineHost.h"
#include "RowSelect.h"
#include "SqlStatement.h"
#include "Translator.h"
#include "Types.h"
#include "WorkProgress.h"
#include "filterToWhere.h"
#include "protocolText.h"
#include "sortSpecOrderClause.h"

#include <QSqlDatabase>
#include <QStringList>

namespace {

// The message is rich text: record texts are escaped before the ";" marks go in.
QString markedSemicolons(const QString &text)
{
    // Splitting before escaping keeps the bold marks out of the escaping: "a<b;c" becomes
    // "a&lt;b<b>;</b>c".
    QStringList pieces = text.split(QLatin1Char(';'));
    for (QString &piece : pieces)
        piece = piece.toHtmlEscaped();
    return pieces.join(QLatin1String("<b>;</b>"));
}

QString refusal(EngineHost *host, int line, const QStringList &names, const QString &firstValue, int column,
                const QString &value)
{
    // QStringList::value gives an empty string for an index out of range, so a short names list
    // leaves a label blank instead of failing.
    const QString firstName = names.value(0);
    // Cell columns start at 1 and names at 0: column 1 is labelled by names[0].
    const QString columnName = names.value(column - 1);
    return translate(host->translator(), QStringLiteral("Illegal&nbsp;character&nbsp;(&nbsp;<b>;</b>&nbsp;)&nbsp;in&nbsp;line&nbsp;%1"))
               .arg(line)
           + translate(host->translator(), QStringLiteral(" - data will not be exported<br/>")) + QLatin1String("<br/>")
           + firstName.toHtmlEscaped() + QLatin1String(": \"") + firstValue.toHtmlEscaped() + QLatin1String("\"<br/>")
           + columnName.toHtmlEscaped() + QLatin1String(": \"") + markedSemicolons(value) + QLatin1Char('"');
}

} // namespace

void csvExportText(EngineHost *host, const QString &payload)
{
    const QStringList parts = payload.split(QLatin1String(sep::Part));
    if (parts.size() != 5) {
        host->dispatchAnswer(rcErrExport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    QSqlDatabase *database = host->database();
    sqlite3 *db = database ? SqlStatement::handleOf(*database) : nullptr;
    // Without a database handle nothing is answered at all.
    if (!db)
        return;

    const QString &tablePart = parts.at(0);
    bool ok = false;
    // A table part without the leading 't' leaves ok false and answers an empty export.
    const int objectId = tablePart.startsWith(QLatin1Char('t')) ? protocolInt(tablePart.mid(1), &ok) : 0;
    if (!ok) {
        host->dispatchAnswer(rcExportCsv, QByteArray());
        return;
    }
    // The table name is rebuilt from the parsed number, so only "t" and a number reach the SQL
    // text.
    const QString table = QLatin1Char('t') + QString::number(objectId);
    const QStringList names = parts.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const SqlCondition condition = filterToWhere(parts.at(3), table);
    const QString order = sortSpecOrderClause(parts.at(4), table);

    // The count comes first, so that an empty export runs nothing else.
    qint64 count = 0;
    {
        QString sql = QLatin1String("SELECT COUNT(*) FROM ") + table;
        if (!condition.sql.isEmpty())
            sql += QLatin1String(" WHERE ") + condition.sql;
        SqlStatement select(db, sql);
        select.bind(condition.values);
        // A count query that yields no row leaves count at 0, which answers an empty export.
        if (select.step())
            count = select.integer(0);
    }
    if (count <= 0) {
        host->dispatchAnswer(rcExportCsv, QByteArray());
        return;
    }

    RowSelect rows(db, objectId, ColumnSpec::split(parts.at(2)), true);
    if (rows.problem() != RowSelect::NoProblem) {
        host->dispatchAnswer(rcErrExport, cmn::wrongRequestFormat().toUtf8());
        return;
    }
    QByteArray out;
    QString refused; // a box is shown once the work is over
    // The count gives the progress total, and the WorkProgress lives only while the rows are
    // walked.
    if (WorkProgress work(db, QStringLiteral("Export"), count); rows.start(condition, order)) {
        const int columns = rows.columnCount();
        // Twelve bytes per cell, computed in 64 bits and capped at 256 MB: 1000 rows of 5 columns
        // reserve 60000 bytes.
        out.reserve(int(qMin<qint64>(count * columns * 12, 256 * 1024 * 1024)));
        int line = 0;
        QByteArray cell;
        while (rows.next()) {
            work.step(++line);
            // Breaks go between lines only, so the text has no trailing newline.
            if (line > 1)
                out.append('\n');
            for (int c = 1; c < columns; ++c) {
                cell.clear();
                rows.appendCell(cell, c);
                // The check comes before the cell is appended. The partial line left in out is
                // never sent, because a refusal returns first.
                if (cell.contains(';')) {
                    refused = refusal(host, line, names, QString::fromUtf8(rows.cell(1)), c, QString::fromUtf8(cell));
                    break;
                }
                if (c > 1)
                    out.append(';');
                // "a\nb" is exported as "a  b", keeping one record per line.
                if (cell.contains('\n'))
                    cell.replace('\n', "  ");
                out.append(cell);
            }
            if (!refused.isEmpty())
                break;
        }
    }
    if (!refused.isEmpty()) {
        host->dispatchAnswer(rcErrExport, refused.toUtf8());
        return;
    }
    host->dispatchAnswer(rcExportCsv, out);
}
