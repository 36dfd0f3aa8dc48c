// Removing one field's column from an object of 200,000 records: the table
// rebuild, beside the sqlite3 shell doing the same rebuild on a copy of the
// same file.
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omObject.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    const int records = 200000;
    const QString file = QStringLiteral("bench_deleteColumn.dat");
    // Files left by an earlier run are removed so the table is built from nothing.
    QFile::remove(file);
    QFile::remove(file + ".copy");
    Translator tr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "b");
        db.setDatabaseName(file);
        db.open();
        omObject o(1, "Bench", 10);
        int id = 1;
        // Five fields, one of each type, with ids 1 to 5; the insert below expects their columns
        // f1 to f5, and f3 has two more columns, f3_d and f3_m.
        for (int type : {ftString, ftNumber, ftDate, ftSwitch, ftObject})
            o.fields << omFieldPtr(createField(type, id++, "F", true, 0));
        db_addColumns(db, &o, &tr);
        // One transaction holds the 200,000 inserts, so SQLite commits once instead of once per
        // row.
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO t1 (f1, f2, f3, f3_d, f3_m, f4, f5) VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < records; ++i) {
            q.addBindValue(QStringLiteral("Record number %1").arg(i));
            q.addBindValue(i * 1.25);
            // f3 cycles over 3,000 values from 2456000, f3_d over 1 to 28 and f3_m over 1 to 12:
            // record 30 gets 2456030, 3 and 7.
            q.addBindValue(2456000 + i % 3000);
            q.addBindValue(1 + i % 28);
            q.addBindValue(1 + i % 12);
            q.addBindValue(i % 5);
            q.addBindValue(1 + i % 1000);
            q.exec();
        }
        db.commit();
        db.close();
        // The copy is made after close, so both files hold the same committed table before either
        // rebuild starts.
        QFile::copy(file, file + ".copy");

        db.open();
        QElapsedTimer t;
        t.start();
        // Only the deletion is timed, not the open before it; an empty string means it worked.
        const QString err = db_deleteColumn(db, 1, "f3");
        const qint64 ours = t.elapsed();
        db.close();
        if (!err.isEmpty()) {
            std::printf("failed: %s\n", qPrintable(err));
            return 1;
        }

        QProcess shell;
        t.restart();
        // The reference keeps f0, f1, f2, f4 and f5, dropping f3 with f3_d and f3_m, in one
        // transaction; its time includes starting the shell process, and waitForFinished(-1) waits
        // with no timeout.
        shell.start("sqlite3", {file + ".copy", "BEGIN; CREATE TABLE t1_new (f0 INTEGER PRIMARY KEY, f1 TEXT, f2 REAL, "
                                                "f4 INTEGER, f5 INTEGER); INSERT INTO t1_new SELECT f0, f1, f2, f4, f5 FROM t1; "
                                                "DROP TABLE t1; ALTER TABLE t1_new RENAME TO t1; COMMIT;"});
        shell.waitForFinished(-1);
        const qint64 reference = t.elapsed();
        std::printf("records: %d\n", records);
        std::printf("db_deleteColumn: %lld ms\n", (long long)ours);
        std::printf("sqlite3 shell, same rebuild: %lld ms\n", (long long)reference);
        std::printf("ratio: %.2f\n", reference > 0 ? double(ours) / double(reference) : 0.0);
    }
    // Runs after the block has ended, when no QSqlDatabase object for "b" is left, as Qt's
    // removeDatabase requires.
    QSqlDatabase::removeDatabase("b");
    QFile::remove(file);
    QFile::remove(file + ".copy");
    return 0;
}
