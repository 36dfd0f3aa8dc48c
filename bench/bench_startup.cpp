// Time from starting the program to its first painted window, in an empty
// folder and in a folder whose database has 100 objects, one of them holding
// N records (default 100,000); beside it, the same for a plain Qt main
// window with a menu and a text (a program built against Qt alone), for that
// plain window opened at the program's own size, whose drawing surface is as
// large as the program's, and for the first view alone: the plain window at
// that size under the program's style sheet, showing the built-in welcome
// page in the system's language, which is what the program's first paint in
// an empty folder must hold, and with 100 object buttons beside it, which
// the first paint with 100 objects must hold too. Every start is a fresh
// process of the real program, timed from just before it is started to the
// mark it writes once its window is painted (FirstPaintProbe), so loading,
// linking and the toolkit's own start count on both sides. The kinds of
// start take turns, round by round, in a rotating order, so that a machine
// busy with other work slows them alike; the median and the best of the
// rounds are shown (default 11 rounds, the second argument), after one round
// that only warms the files, and the CPU time and the page faults each start
// had by its mark: on a virtual machine a fault can cost more than ten
// microseconds, and most pages a start touches first cost one (the kernel
// maps a few neighbouring pages of a library's file at once). Last, the
// program's starts against its own first views drawn by the plain window.
#include "FirstPaintProbe.h"
#include "EngineHost.h"
#include "Settings.h"
#include "Translator.h"
#include "StructureDocument.h"
#include "Types.h"
#include "benchMemory.h"
#include "benchQuiet.h"
#include "cmn.h"
#include "dbTables.h"
#include "omObject.h"
#include "benchNumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

bool seed100Objects(int records)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
    db.setDatabaseName("Vesk.dat");
    db.open();
    registerSqlFunctions(db);
    StructureDocument doc;
    for (int i = 1; i <= 100; ++i) {
        auto *o = new omObject(i, QStringLiteral("Object %1").arg(i), 7);
        o->detailTabs.insert(0, "Detail");
        int id = 1;
        for (int type : {ftString, ftNumber, ftDate, ftSwitch, ftObject, ftLabel}) {
            o->fields << omFieldPtr(createField(type, id, QStringLiteral("Field %1").arg(id + 1), true, 0));
            ++id;
        }
        db_createTable(db, i);
        db_addColumns(db, o, nullptr);
        doc.append(o);
    }
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < records; ++i) {
        q.addBindValue(QStringLiteral("Record %1").arg(i));
        q.addBindValue(i * 0.5);
        q.addBindValue(2456000 + i % 3000);
        q.addBindValue(i % 2);
        q.exec();
    }
    db.commit();
    doc.nextObjectId = 101;
    struct Host : EngineHost {
        QSqlDatabase *d;
        QSqlDatabase *database() override { return d; }
        omObject *objectById(int) override { return nullptr; }
        omObject *objectByName(const QString &) override { return nullptr; }
        QHash<QString, QString> *constants() override { return nullptr; }
        Translator *translator() override { return nullptr; }
        void showMessageBox(const QString &, QObject *, int) override {}
        void dispatchAnswer(int, const QByteArray &) override {}
    } host;
    host.d = &db;
    // The program makes the structure's table when it first reads it; the
    // document is stored into it.
    q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS struct (xml TEXT)"));
    const bool stored = doc.store(&host);
    db.close();
    return stored;
}

struct Start {
    double us = -1;    // from just before the start to the mark
    double cpuUs = -1; // the CPU time the program had used by then
    double faults = -1; // the page faults it had taken by then
    QString size;       // its window's size, "778x541"
};

// One start of `program` in `dir`, up to the mark it writes at its first
// paint; negative times when it wrote none.
Start startOnce(const QString &program, const QString &dir, const QStringList &arguments = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const long long before = FirstPaintProbe::now();
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    bool ok = false, cpuOk = false, faultsOk = false;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> mark = lines.last().simplified().split(' ');
    const long long at = mark.first().toLongLong(&ok);
    const long long cpu = mark.size() == 4 ? mark.at(1).toLongLong(&cpuOk) : 0;
    const long long faults = mark.size() == 4 ? mark.at(2).toLongLong(&faultsOk) : 0;
    if (!ok || !cpuOk || !faultsOk) {
        std::printf("%s in %s wrote no mark; its error output: %s\n", qPrintable(program), qPrintable(dir),
                    p.readAllStandardError().right(400).constData());
        return {};
    }
    return {double(at - before), double(cpu), double(faults), QString::fromLatin1(mark.last())};
}

struct Runs {
    QList<double> ms;
    double median() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
    }
    double best() const { return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

}

int main(int argc, char *argv[])
{
    // The programs started inherit a settings folder and site of their own.
    QTemporaryDir quiet;
    quietBenchEnvironment(quiet.path());
    QCoreApplication app(argc, argv);
    benchPlainNumbers();
    const int records = benchCount(argc, argv, 100000);
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 11;
    const QString program = QStringLiteral(VESK_PROGRAM), plain = QStringLiteral(VESK_PLAIN_WINDOW);
    QTemporaryDir full;
    QDir::setCurrent(full.path());
    if (!seed100Objects(records)) {
        std::printf("the 100 objects could not be stored\n");
        return 1;
    }
    QDir::setCurrent(QDir::tempPath());
    // VESK_STARTUP_SEED=DIR: the folder of 100 objects is copied there and
    // kept, for a profiler on one start, and nothing is timed.
    if (const QString seed = qEnvironmentVariable("VESK_STARTUP_SEED"); !seed.isEmpty()) {
        QDir().mkpath(seed);
        const bool copied = QFile::copy(full.filePath(QStringLiteral("Vesk.dat")), seed + QStringLiteral("/Vesk.dat"));
        std::printf("%s\n", copied ? "seeded" : "the folder could not be copied");
        return copied ? 0 : 1;
    }

    // The first view's style sheet template, welcome page and button
    // picture, as files: the page in the language the program takes from
    // the system, as it does without settings.
    QTemporaryDir look;
    const QString sheetFile = look.filePath(QStringLiteral("sheet.qss"));
    const QString pageFile = look.filePath(QStringLiteral("page.html"));
    const QString iconFile = look.filePath(QStringLiteral("obj.png"));
    QString pageName = QStringLiteral(":/lang/lang/%1.html")
                           .arg(Translator::withTable(QLocale::languageToString(QLocale().language())));
    if (!QFile::exists(pageName))
        pageName = QStringLiteral(":/lang/lang/English.html");
    QFile sheet(sheetFile), page(pageFile), builtIn(pageName);
    if (!sheet.open(QIODevice::WriteOnly) || !sheet.write(Settings::styleSheetTemplate().toUtf8())
        || !builtIn.open(QIODevice::ReadOnly) || !page.open(QIODevice::WriteOnly) || !page.write(builtIn.readAll())
        || !QFile::copy(QStringLiteral(":/img/img/obj.png"), iconFile)) {
        std::printf("the style sheet, page and picture could not be written\n");
        return 1;
    }
    sheet.close();
    page.close();

    // 0: the plain window, 1: the program in an empty folder, 2: in the full
    // one, 3: the plain window at the program's size, which the first start
    // of the program (in the first round, before this one) tells, 4: the
    // first view alone at that size, 5: with 100 object buttons.
    constexpr int kinds = 6;
    Runs runs[kinds], cpu[kinds], faults[kinds];
    QString programSize;
    for (int round = 0; round <= rounds; ++round) {
        for (int k = 0; k < kinds; ++k) {
            const int which = (round + k) % kinds;
            QTemporaryDir empty; // a fresh one each time: the program leaves its files
            const bool isPlain = which == 0 || which >= 3;
            const QStringList arguments = which == 3 ? QStringList{programSize}
                : which == 4                         ? QStringList{programSize, sheetFile, pageFile}
                : which == 5 ? QStringList{programSize, sheetFile, pageFile, QStringLiteral("100"), iconFile}
                             : QStringList{};
            const QString folder = which == 2 ? full.path() : empty.path();
            const Start start = startOnce(isPlain ? plain : program, folder, arguments);
            if (start.us < 0)
                return 1;
            if (which == 1)
                programSize = start.size;
            if (round > 0) { // the first round only warms the files
                runs[which].ms << start.us / 1000.0;
                cpu[which].ms << start.cpuUs / 1000.0;
                faults[which].ms << start.faults;
            }
        }
    }
    const Runs &ref = runs[0], &first = runs[1], &stored = runs[2], &sized = runs[3], &view = runs[4],
               &view100 = runs[5];
    std::printf("%d rounds, the six starts in turn; median and best in ms\n", rounds);
    std::printf("plain QMainWindow with a menu and a text, first paint: median %.1f, best %.1f\n", ref.median(),
                ref.best());
    std::printf("the same at the program's size (%s), first paint: median %.1f (ratio %.2f), best %.1f\n",
                qPrintable(programSize), sized.median(), ratio(sized.median(), ref.median()), sized.best());
    std::printf("the first view alone (that window under the program's style sheet with the built-in page), first "
                "paint: median %.1f (ratio %.2f), best %.1f\n",
                view.median(), ratio(view.median(), ref.median()), view.best());
    std::printf("the same with 100 object buttons beside the page, first paint: median %.1f (ratio %.2f), best %.1f\n",
                view100.median(), ratio(view100.median(), ref.median()), view100.best());
    std::printf("empty folder, first paint: median %.1f (ratio %.2f), best %.1f (ratio %.2f)\n", first.median(),
                ratio(first.median(), ref.median()), first.best(), ratio(first.best(), ref.best()));
    std::printf("100 objects, %d records, first paint: median %.1f (ratio %.2f), best %.1f (ratio %.2f)\n", records,
                stored.median(), ratio(stored.median(), ref.median()), stored.best(),
                ratio(stored.best(), ref.best()));
    std::printf("the program against its own first views drawn by the plain window: empty folder ratio %.2f, "
                "100 objects ratio %.2f (medians); in CPU time %.2f and %.2f\n",
                ratio(first.median(), view.median()), ratio(stored.median(), view100.median()),
                ratio(cpu[1].median(), cpu[4].median()), ratio(cpu[2].median(), cpu[5].median()));
    std::printf("CPU time to the first paint, which the machine's other work moves far less: plain median %.1f, "
                "at the program's size %.1f, empty folder median %.1f (ratio %.2f), 100 objects median %.1f "
                "(ratio %.2f)\n",
                cpu[0].median(), cpu[3].median(), cpu[1].median(), ratio(cpu[1].median(), cpu[0].median()),
                cpu[2].median(), ratio(cpu[2].median(), cpu[0].median()));
    std::printf("page faults to the first paint (medians): plain %.0f, at the program's size %.0f, the first view "
                "alone %.0f, with 100 buttons %.0f, empty folder %.0f, 100 objects %.0f\n",
                faults[0].median(), faults[3].median(), faults[4].median(), faults[5].median(), faults[1].median(),
                faults[2].median());
    std::printf("ratio: %.2f\n", ratio(std::max(first.median(), stored.median()), ref.median()));
    return 0;
}
