// Time from the start of main to the main window shown, in an empty folder
// and with a stored structure of 100 objects; beside it, the same for a bare
// QMainWindow in the same process set-up. Each start runs in a fresh process.
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"
#include "StructureDocument.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "omObject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QElapsedTimer sinceMain;

int startOnce(bool bare, int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new MorloStyle);
    MessageBoxes::install();
    std::unique_ptr<QMainWindow> w;
    if (bare)
        w = std::make_unique<QMainWindow>();
    else
        w = std::make_unique<MainWindow>();
    w->show();
    while (!w->isVisible())
        QApplication::processEvents();
    QApplication::processEvents();
    std::printf("%lld\n", (long long)sinceMain.nsecsElapsed() / 1000);
    return 0;
}

void seed100Objects()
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
        for (int type : {ftString, ftNumber, ftDate, ftSwitch, ftObject, ftLabel})
            o->fields << omFieldPtr(createField(type, id++, QStringLiteral("Field %1").arg(id), true, 0));
        db_addColumns(db, o, nullptr);
        doc.append(o);
    }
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
    doc.store(&host);
    db.close();
}

double medianStart(const QString &self, const QString &mode, const QString &dir)
{
    QList<double> runs;
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(self, {mode});
        p.waitForFinished(-1);
        runs << QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble() / 1000.0;
    }
    std::sort(runs.begin(), runs.end());
    return runs.at(runs.size() / 2);
}

}

int main(int argc, char *argv[])
{
    sinceMain.start();
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return startOnce(true, argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--vesk") == 0)
        return startOnce(false, argc, argv);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir empty, full, bare;
    QDir::setCurrent(full.path());
    seed100Objects();
    QDir::setCurrent(bare.path());

    const double reference = medianStart(self, "--bare", bare.path());
    const double first = medianStart(self, "--vesk", empty.path());
    QDir(empty.path()).removeRecursively();
    const double stored = medianStart(self, "--vesk", full.path());
    std::printf("bare QMainWindow shown: %.1f ms\n", reference);
    std::printf("empty folder, main window shown: %.1f ms\n", first);
    std::printf("100 stored objects, main window shown: %.1f ms\n", stored);
    std::printf("ratio: %.2f\n", reference > 0 ? stored / reference : 0.0);
    return 0;
}
