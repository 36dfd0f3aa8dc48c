// Time from the start of main to the first paint of the program's main
// window, set up as the program sets itself up, in an empty folder and with
// a database of 100 objects, one of them holding N records (default
// 100,000); beside it, the same for a plain QMainWindow with a menu and a
// text. Each start runs in a fresh process; the median of five is shown.
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "MorloStyle.h"
#include "StructureDocument.h"
#include "Types.h"
#include "cmn.h"
#include "dbTables.h"
#include "benchMemory.h"
#include "omObject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QElapsedTimer sinceMain;

// Ends the run at the first paint of the window or of anything inside it.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == window && !done) {
            done = true;
            std::printf("%lld\n", (long long)sinceMain.nsecsElapsed() / 1000);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }
    QWidget *window;
    bool done = false;
};

int startOnce(bool bare, int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::unique_ptr<QMainWindow> w;
    if (bare) {
        w = std::make_unique<QMainWindow>();
        w->menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
        w->setCentralWidget(new QLabel(QStringLiteral("A plain main window with a menu and this text.")));
    } else {
        // As the program's main() does.
        QCoreApplication::setApplicationName(QStringLiteral("Vesk"));
        QApplication::setStyle(new MorloStyle);
        MessageBoxes::install();
        w = std::make_unique<MainWindow>();
    }
    FirstPaint watch(w.get());
    app.installEventFilter(&watch);
    w->show();
    return app.exec();
}

void seed100Objects(int records)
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return startOnce(true, argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--vesk") == 0)
        return startOnce(false, argc, argv);

    QCoreApplication app(argc, argv);
    const int records = benchCount(argc, argv, 100000);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir empty, full, bare;
    QDir::setCurrent(full.path());
    seed100Objects(records);
    QDir::setCurrent(bare.path());

    const double reference = medianStart(self, "--bare", bare.path());
    const double first = medianStart(self, "--vesk", empty.path());
    QDir(empty.path()).removeRecursively();
    const double stored = medianStart(self, "--vesk", full.path());
    std::printf("plain QMainWindow with a menu and a text, first paint: %.1f ms\n", reference);
    std::printf("empty folder, first paint: %.1f ms (ratio %.2f)\n", first, reference > 0 ? first / reference : 0.0);
    std::printf("100 objects, %d records, first paint: %.1f ms\n", records, stored);
    std::printf("ratio: %.2f\n", reference > 0 ? std::max(first, stored) / reference : 0.0);
    return 0;
}
