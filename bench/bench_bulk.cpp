// CSV import and export of 100,000 records of seven columns (texts with
// Cyrillic and German letters, numbers with a decimal comma, dates, a switch
// and a link), each beside the sqlite3 shell doing the same job on the same
// file: .import into a table of the same columns, and a CSV export of it.
#include "EngineHost.h"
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

const int records = 100000;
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
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString ours = QStringLiteral("bench_bulk.dat");
    const QString theirs = QStringLiteral("bench_bulk_shell.dat");
    const QString csvFile = QStringLiteral("bench_bulk.csv");
    for (const QString &f : {ours, theirs, csvFile, QStringLiteral("bench_bulk_export.csv"), QStringLiteral("bench_bulk_shell.csv")})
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

    const QString table = QStringLiteral("CREATE TABLE r (name TEXT, note TEXT, amount REAL, price REAL, "
                                         "day INTEGER, state INTEGER, town INTEGER);\n");
    const QString import = QStringLiteral(".mode csv\n.separator \";\"\n.import --skip 1 ") + csvFile + QStringLiteral(" r\n");
    const qint64 shellImportMs = runSqliteShell(theirs, table + import);
    const qint64 shellReplaceMs = runSqliteShell(theirs, import);
    const qint64 shellExportMs = runSqliteShell(
        theirs, QStringLiteral(".mode csv\n.separator \";\"\n.once bench_bulk_shell.csv\nSELECT * FROM r;\n"));

    std::printf("records: %d, seven columns, %d linked records\n", records, towns);
    std::printf("checks: first import %s (%lld records, %lld towns), replace %s (%lld records), export %s\n",
                firstOk ? "ok" : "FAILED", (long long)afterFirst, (long long)townCount, secondOk ? "ok" : "FAILED",
                (long long)afterSecond, exportOk ? "ok" : "FAILED");
    std::printf("file to import text (the dialog's conversion, not timed below): %lld ms\n", (long long)convertMs);
    std::printf("import into an empty object:  %6lld ms   sqlite3 .import:               %6lld ms\n",
                (long long)importMs, (long long)shellImportMs);
    std::printf("import again, replace policy: %6lld ms   sqlite3 .import into the full table: %lld ms\n",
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
    for (const QString &f : {ours, theirs, csvFile, QStringLiteral("bench_bulk_export.csv"), QStringLiteral("bench_bulk_shell.csv")})
        QFile::remove(f);
    std::printf("ratio: %.2f\n", worst);
    return firstOk && secondOk && exportOk ? 0 : 1;
}
