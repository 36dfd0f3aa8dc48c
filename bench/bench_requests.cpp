// A list-and-detail request on an object of N records (default 100,000;
// five fields, one a link to an object of 1,000 records), the whole answer text built,
// beside the sqlite3 shell reading the same columns of the same rows in the
// same order from the same file.
#include "EngineHost.h"
#include "Translator.h"
#include "Types.h"
#include "benchMemory.h"
#include "dbTables.h"
#include "omObject.h"
#include "processRequest.h"
#include "seedCustomers.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cstdio>

namespace {
class BenchHost : public EngineHost
{
public:
    QSqlDatabase db;
    QByteArray answer;
    Translator translatorObject;
    QHash<QString, QString> constantTable;

    QSqlDatabase *database() override { return &db; }
    omObject *objectById(int) override { return nullptr; }
    omObject *objectByName(const QString &) override { return nullptr; }
    QHash<QString, QString> *constants() override { return &constantTable; }
    Translator *translator() override { return &translatorObject; }
    void showMessageBox(const QString &text, QObject *, int) override
    {
        std::printf("box: %s\n", qPrintable(text));
    }
    // Each dispatch replaces the stored text, so only the latest answer is kept.
    void dispatchAnswer(int, const QByteArray &text) override { answer = text; }
};

// The list is sorted by value and the middle element is taken: for five runs that is index 2, the
// third fastest; with four it would be index 2, the upper of the two middle ones.
qint64 median(QList<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    const int records = benchCount(argc, argv, 100000);
    const int towns = 1000;
    const int runs = 5;
    const QString file = QStringLiteral("bench_requests.dat");
    // Deleting any earlier file makes each run create its tables and seed its rows in an empty
    // database.
    QFile::remove(file);
    BenchHost host;
    host.db = QSqlDatabase::addDatabase("QSQLITE", "b");
    host.db.setDatabaseName(file);
    if (!host.db.open() || !registerSqlFunctions(host.db)) {
        std::printf("cannot open %s\n", qPrintable(file));
        return 1;
    }
    {
        QSqlQuery q(host.db);
        q.exec("CREATE TABLE t2 (f0 INTEGER PRIMARY KEY, f1 TEXT)");
        // t1 holds the records and t2 the linked ones: the shell's query below joins t1.f5 to
        // t2.f0.
        q.exec("CREATE TABLE t1 (f0 INTEGER PRIMARY KEY, f1 TEXT, f2 REAL, f3 INTEGER, f3_d INTEGER, f3_m INTEGER, "
               "f4 INTEGER, f5 INTEGER)");
        seedCustomers(host.db, 2, 1, towns, records, 5);
    }

    const QString columns = "1|.0|:1|.1|:1|.2|:1|.3|:1|.4|:1|.5|,2|.1";
    // The same column list serves both the L part and the D part of the request, and `||` joins
    // the two parts.
    const QByteArray request = QString("1|;L|;" + columns + "|;|;0:1:ASC||1|;D|;|;" + columns).toUtf8();
    QList<qint64> ours;
    QElapsedTimer t;
    // Each run clears the previous answer and times only processRequest, so the answer counted
    // afterwards is from the last run.
    for (int r = 0; r < runs; ++r) {
        host.answer.clear();
        t.start();
        processRequest(&host, rcData, request);
        ours << t.nsecsElapsed() / 1000;
    }
    // Rows are counted as the `|:` separators plus one, so an answer with no separator still
    // counts as one row.
    const qsizetype ourRows = host.answer.count("|:") + 1;

    const QString sql = "SELECT t1.f0, t1.f1, t1.f2, t1.f3, t1.f4, j1.f1 FROM t1 LEFT JOIN t2 AS j1 ON j1.f0 = t1.f5 "
                        "ORDER BY upper(t1.f1);";
    QList<qint64> shell;
    qsizetype shellRows = 0;
    for (int r = 0; r < runs; ++r) {
        QProcess process;
        t.start();
        // A new shell process is started for each run, so its time includes start-up; it prints
        // one line per row, so counting newlines gives the row count.
        process.start("sqlite3", {file, sql});
        process.waitForFinished(-1);
        const QByteArray out = process.readAllStandardOutput();
        shell << t.nsecsElapsed() / 1000;
        shellRows = out.count('\n');
    }
    host.db.close();
    // The handle is released before removeDatabase, because Qt warns when a connection is removed
    // while still in use.
    host.db = QSqlDatabase();
    QSqlDatabase::removeDatabase("b");
    QFile::remove(file);

    const qint64 oursMs = median(ours), shellMs = median(shell);
    std::printf("records: %d, linked records: %d, median of %d runs\n", records, towns, runs);
    std::printf("list and detail request (answer %lld bytes, %lld rows): %.1f ms\n", (long long)host.answer.size(),
                (long long)ourRows, oursMs / 1000.0);
    std::printf("sqlite3 shell, same columns, rows and order (%lld rows): %.1f ms\n", (long long)shellRows,
                shellMs / 1000.0);
    // A ratio above 1 means the request was slower than the shell, and a shell median of zero
    // gives 0.
    std::printf("ratio: %.2f\n", shellMs > 0 ? double(oursMs) / double(shellMs) : 0.0);
    return 0;
}
