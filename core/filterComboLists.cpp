/*
 * Reads every request out of the payload before any query runs, so one malformed request refuses
 * the whole payload. Then, for each request, it selects every record id and main-field text of the
 * linked object's table in the asked order. It appends them to one answer, which goes out with
 * rcFilterLists.
 */
#include "filterComboLists.h"
#include "EngineHost.h"
#include "SqlStatement.h"
#include "Types.h"
#include "protocolText.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

void filterComboLists(EngineHost *host, const QString &payload)
{
    struct Request {
        int linkFieldId, objectId, mainFieldId;
        bool ascending;
    };
    QList<Request> requests;
    for (const QString &text : payload.split(QLatin1String(sep::Part), Qt::SkipEmptyParts)) {
        const QStringList fields = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (fields.size() != 4) {
            host->showMessageBox(cmn::wrongRequestFormat(), nullptr, 0);
            return;
        }
        // The fourth field counts as ascending when protocolInt reads it as nonzero.
        requests.append({protocolInt(fields.at(0)), protocolInt(fields.at(1)), protocolInt(fields.at(2)),
                         protocolInt(fields.at(3)) != 0});
    }
    QByteArray answer;
    // An empty payload skips the queries and still dispatches an empty answer.
    if (!requests.isEmpty()) {
        QSqlDatabase *db = host->database();
        // Without a database or its SQLite handle, it returns with neither an answer nor a box.
        sqlite3 *handle = db ? SqlStatement::handleOf(*db) : nullptr;
        if (!handle)
            return;
        for (int i = 0; i < requests.size(); ++i) {
            const Request &r = requests.at(i);
            const QString column = QLatin1Char('f') + QString::number(r.mainFieldId);
            SqlStatement select(handle, QLatin1String("SELECT f0, ") + column + QLatin1String(" FROM t")
                                            + QString::number(r.objectId) + QLatin1String(" ORDER BY ") + column
                                            + (r.ascending ? QLatin1String(" ASC") : QLatin1String(" DESC")));
            // The separator goes before every item but the first, so two requests give item,
            // separator, item.
            if (i)
                answer.append(sep::Part);
            answer.append(QByteArray::number(r.linkFieldId));
            while (select.step()) {
                answer.append(sep::Element);
                select.appendText(answer, 0);
                answer.append(sep::Cell);
                select.appendText(answer, 1);
            }
            // A failure after some rows returns here without dispatching, so the part already
            // built is dropped.
            if (select.failed()) {
                host->showMessageBox(QStringLiteral("Database operation failed"), nullptr, 0);
                return;
            }
        }
    }
    host->dispatchAnswer(rcFilterLists, answer);
}
