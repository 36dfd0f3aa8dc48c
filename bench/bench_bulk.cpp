// The data core's CSV import and export of N records (default 100,000) of
// seven columns (texts with Cyrillic and German letters, numbers, dates, a
// switch and a link), each beside the sqlite3 shell doing the same work on
// a database of the same tables, in one transaction: for the import,
// .import of the same import text into a staging table, then dates through
// julianday(), links joined on the linked main field (missing ones made),
// duplicates checked by the main column; for the replace, the same plus an
// index on the main column and an update by it, the rest inserted; for the
// export, a CSV export of the same columns with the link's text.
#include "EngineHost.h"
#include "benchMemory.h"
#include "sqliteShell.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "processRequest.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

int records = 100000;
const int towns = 1000;
const QStringList variants{"Neu", "In Arbeit", "Erledigt", "Отменено"};

class BenchHost : public EngineHost
{
public:
    QSqlDatabase db;
    QList<std::shared_ptr<omObject>> objects;
    Translator tr;
    QList<int> codes;
    QByteArray answer;

    QSqlDatabase *database() override { return &db; }
    omObject *objectById(int id) override
    {
        for (const auto &o : objects)
            if (o->id == id)
                return o.get();
        return nullptr;
    }
    omObject *objectByName(const QString &) override { return nullptr; }
    QHash<QString, QString> *constants() override { return nullptr; }
    Translator *translator() override { return &tr; }
    void showMessageBox(const QString &text, QObject *, int) override
    {
        std::printf("box: %s\n", qPrintable(text));
    }
    void dispatchAnswer(int code, const QByteArray &text) override
    {
        codes << code;
        answer = text;
    }
};

// The file a user would import: the header of field names, then the
// values as people write them in German.
QByteArray makeCsv()
{
    const QLocale de(QLocale::German, QLocale::Germany);
    QString text = QStringLiteral("Name;Notiz;Betrag;Preis;Datum;Status;Stadt\n");
    text.reserve(records * 110);
    for (int i = 0; i < records; ++i) {
        text += QStringLiteral("Запись %1 Größe").arg(i, 6, 10, QLatin1Char('0'));
        text += QStringLiteral(";Примечание über Äpfel und Öl №%1;").arg(i % 977);
        text += de.toString(i * 0.37 + 0.01, 'f', 2) + QLatin1Char(';');
        text += de.toString(double(i % 1000) / 8, 'f', 3) + QLatin1Char(';');
        text += QDate(2000, 1, 1).addDays(i % 9000).toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';');
        text += variants.at(i % variants.size()) + QLatin1Char(';');
        text += QStringLiteral("Stadt %1 Gießen-Київ\n").arg(i % towns);
    }
    return text.toUtf8();
}

// What the import dialog makes of the file: numbers with a point and the
// field's decimals, dates as Julian days, switches as variant indexes.
QByteArray convertLikeTheDialog(const QByteArray &file, int policy)
{
    QLocale de(QLocale::German, QLocale::Germany);
    de.setNumberOptions(QLocale::RejectGroupSeparator);
    const QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString out = QString::number(policy) + QLatin1Char('\n') + lines.first() + QLatin1Char('\n');
    out.reserve(file.size());
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList cells = lines.at(r).split(QLatin1Char(';'));
        out += cells.at(0) + QLatin1Char(';') + cells.at(1) + QLatin1Char(';');
        out += QString::number(de.toDouble(cells.at(2)), 'f', 2) + QLatin1Char(';');
        out += QString::number(de.toDouble(cells.at(3)), 'f', 3) + QLatin1Char(';');
        out += QString::number(QDate::fromString(cells.at(4), QStringLiteral("dd.MM.yyyy")).toJulianDay()) + QLatin1Char(';');
        out += QString::number(variants.indexOf(cells.at(5))) + QLatin1Char(';');
        out += cells.at(6) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// The shell's import of the same import text (the policy line dropped),
// staged and then written the way the data core writes it.
QString shellImport(const QString &file, bool replace)
{
    QString script = QStringLiteral("BEGIN;\nCREATE TEMP TABLE s (name TEXT, note TEXT, amount TEXT, price TEXT, day "
                                    "TEXT, state TEXT, town TEXT);\n.mode csv\n.separator \";\"\n.import --skip 1 ")
                     + file + QStringLiteral(" s\n");
    // Links: the linked records the cells name, missing ones made, looked
    // up through an index as the data core looks them up through a hash.
    script += QStringLiteral("CREATE INDEX link_f1 ON t2 (f1);\n");
    script += QStringLiteral("INSERT INTO t2 (f1) SELECT DISTINCT town FROM s WHERE town <> '' AND NOT EXISTS "
                             "(SELECT 1 FROM t2 WHERE t2.f1 = s.town);\n");
    // Every cell in its stored form: dates through julianday(), links joined.
    script += QStringLiteral("CREATE TEMP TABLE v AS SELECT s.name AS name, s.note AS note, CAST(s.amount AS REAL) AS "
                             "amount, CAST(s.price AS REAL) AS price, CAST(julianday(s.day) AS INTEGER) AS day, "
                             "CAST(strftime('%d', s.day) AS INTEGER) AS d, CAST(strftime('%m', s.day) AS INTEGER) AS "
                             "m, CAST(s.state AS INTEGER) AS state, l.f0 AS town FROM s LEFT JOIN t2 AS l ON l.f1 = "
                             "s.town;\nCREATE INDEX temp.vn ON v (name);\n");
    if (replace) {
        script += QStringLiteral("CREATE INDEX main_f1 ON t1 (f1);\n");
        script += QStringLiteral("UPDATE t1 SET (f2, f3, f4, f5, f5_d, f5_m, f6, f7) = (SELECT note, amount, price, "
                                 "day, d, m, state, town FROM v WHERE v.name = t1.f1) WHERE f1 IN (SELECT name FROM "
                                 "v);\n");
    }
    // Duplicates checked by the main column; the rest inserted.
    script += QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4, f5, f5_d, f5_m, f6, f7) SELECT name, note, amount, price, "
                             "day, d, m, state, town FROM v WHERE NOT EXISTS (SELECT 1 FROM t1 WHERE t1.f1 = "
                             "v.name);\n");
    if (replace)
        script += QStringLiteral("DROP INDEX main_f1;\n");
    script += QStringLiteral("DROP INDEX link_f1;\n");
    return script + QStringLiteral("COMMIT;\n");
}

qint64 count(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.exec(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    records = benchCount(argc, argv, records);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString ours = QStringLiteral("bench_bulk.dat");
    const QString theirs = QStringLiteral("bench_bulk_shell.dat");
    const QString csvFile = QStringLiteral("bench_bulk.csv");
    const QString importFile = QStringLiteral("bench_bulk_import.csv");
    const QStringList files{ours, theirs, csvFile, importFile, QStringLiteral("bench_bulk_export.csv"),
                            QStringLiteral("bench_bulk_shell.csv")};
    for (const QString &f : files)
        QFile::remove(f);

    const QByteArray csv = makeCsv();
    {
        QFile f(csvFile);
        f.open(QIODevice::WriteOnly);
        f.write(csv);
    }

    BenchHost host;
    host.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    host.db.setDatabaseName(ours);
    host.db.open();
    registerSqlFunctions(host.db);
    auto town = std::make_shared<omObject>(2, QStringLiteral("Stadt"), 10);
    town->fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    auto record = std::make_shared<omObject>(1, QStringLiteral("Posten"), 10);
    const QList<QPair<int, QString>> kinds{{ftString, "Name"},  {ftString, "Notiz"}, {ftNumber, "Betrag"},
                                           {ftNumber, "Preis"}, {ftDate, "Datum"},   {ftSwitch, "Status"},
                                           {ftObject, "Stadt"}};
    for (int i = 0; i < kinds.size(); ++i)
        record->fields << omFieldPtr(createField(kinds.at(i).first, i + 1, kinds.at(i).second, true, 0));
    static_cast<omNumberField *>(record->fields.at(2).get())->decimals = 2;
    static_cast<omNumberField *>(record->fields.at(3).get())->decimals = 3;
    static_cast<omRadioField *>(record->fields.at(5).get())->variants = variants;
    static_cast<omObjLinkField *>(record->fields.at(6).get())->sourceObjectId = 2;
    host.objects << town << record;
    db_createTable(host.db, 2);
    db_createTable(host.db, 1);
    db_addColumns(host.db, town.get(), &host.tr);
    db_addColumns(host.db, record.get(), &host.tr);

    QElapsedTimer t;
    t.start();
    const QByteArray firstText = convertLikeTheDialog(csv, 0);
    const qint64 convertMs = t.elapsed();
    const QByteArray secondText = convertLikeTheDialog(csv, 1);
    {
        // The shell reads the same import text, without the policy line.
        QFile f(importFile);
        f.open(QIODevice::WriteOnly);
        f.write(firstText.mid(firstText.indexOf('\n') + 1));
    }
    // The shell's database starts with the same tables, still empty.
    {
        QSqlQuery schema(host.db);
        schema.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name IN ('t1', 't2')"));
        QString script;
        while (schema.next())
            script += schema.value(0).toString() + QStringLiteral(";\n");
        runSqliteShell(theirs, script);
    }

    t.restart();
    processRequest(&host, rcImport, "1|;" + firstText);
    const qint64 importMs = t.elapsed();
    const bool firstOk = host.codes == QList<int>{rcImport};
    const qint64 afterFirst = count(host.db, QStringLiteral("SELECT COUNT(*) FROM t1"));
    const qint64 townCount = count(host.db, QStringLiteral("SELECT COUNT(*) FROM t2"));

    host.codes.clear();
    t.restart();
    processRequest(&host, rcImport, "1|;" + secondText);
    const qint64 replaceMs = t.elapsed();
    const bool secondOk = host.codes == QList<int>{rcImport};
    const qint64 afterSecond = count(host.db, QStringLiteral("SELECT COUNT(*) FROM t1"));

    host.codes.clear();
    t.restart();
    processRequest(&host, rcExportCsv,
                   "t1|;Name;Notiz;Betrag;Preis;Datum;Status;Stadt|;1|.0|:1|.1|:1|.2|:1|.3|:1|.4|:1|.5|:1|.6|:1|.7|,2|.1|;|;");
    {
        QFile f(QStringLiteral("bench_bulk_export.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(host.answer);
    }
    const qint64 exportMs = t.elapsed();
    const bool exportOk = host.codes == QList<int>{rcExportCsv} && host.answer.count('\n') == records - 1;
    host.db.close();

    const qint64 shellImportMs = runSqliteShell(theirs, shellImport(importFile, false));
    const qint64 shellReplaceMs = runSqliteShell(theirs, shellImport(importFile, true));
    const qint64 shellExportMs = runSqliteShell(
        theirs, QStringLiteral(".mode csv\n.separator \";\"\n.once bench_bulk_shell.csv\nSELECT t1.f1, t1.f2, t1.f3, t1.f4, "
                               "t1.f5, t1.f6, j.f1 FROM t1 LEFT JOIN t2 AS j ON j.f0 = t1.f7;\n"));
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(theirs);
    check.open();
    const qint64 shellRecords = count(check, QStringLiteral("SELECT COUNT(*) FROM t1"));
    const qint64 shellTowns = count(check, QStringLiteral("SELECT COUNT(*) FROM t2"));
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    std::printf("records: %d, seven columns, %d linked records\n", records, towns);
    std::printf("checks: first import %s (%lld records, %lld towns), replace %s (%lld records), export %s\n",
                firstOk ? "ok" : "FAILED", (long long)afterFirst, (long long)townCount, secondOk ? "ok" : "FAILED",
                (long long)afterSecond, exportOk ? "ok" : "FAILED");
    std::printf("shell side: %lld records, %lld towns\n", (long long)shellRecords, (long long)shellTowns);
    std::printf("file to import text (the dialog's conversion, not timed below): %lld ms\n", (long long)convertMs);
    std::printf("import into an empty object:  %6lld ms   sqlite3 import (staged, same work): %6lld ms\n",
                (long long)importMs, (long long)shellImportMs);
    std::printf("import again, replace policy: %6lld ms   sqlite3 replace (staged, same work): %lld ms\n",
                (long long)replaceMs, (long long)shellReplaceMs);
    std::printf("export (request, file written): %4lld ms   sqlite3 CSV export:            %6lld ms\n",
                (long long)exportMs, (long long)shellExportMs);
    auto ratio = [](qint64 a, qint64 b) { return double(a) / double(std::max<qint64>(b, 1)); };
    const double worst = std::max({ratio(importMs, shellImportMs), ratio(replaceMs, shellReplaceMs),
                                   ratio(exportMs, shellExportMs)});
    std::printf("import ratio %.2f, replace ratio %.2f, export ratio %.2f\n", ratio(importMs, shellImportMs),
                ratio(replaceMs, shellReplaceMs), ratio(exportMs, shellExportMs));
    host.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    for (const QString &f : files)
        QFile::remove(f);
    std::printf("ratio: %.2f\n", worst);
    return firstOk && secondOk && exportOk ? 0 : 1;
}
