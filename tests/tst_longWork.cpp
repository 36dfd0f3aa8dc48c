#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "RecordingProgress.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "WorkProgress.h"
#include "areaList.h"
#include "areaListModel.h"
#include "csvObjects.h"
#include "ctrlPopup.h"
#include "formSdi.h"
#include "modalImport.h"
#include "percentProgress.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

// Long work through the real windows: an import of many rows through the
// real dialog shows the progress overlay with a growing count while the
// window keeps painting, and a click made meanwhile is dropped, not run
// afterwards. The threshold is lowered so that the import counts as long.
class tst_longWork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importShowsGrowingCount();
    void shortImportShowsNothing();
    void countGrowsWhileRowsAreChecked();
    void deletionShowsGrowingCount();
    void structureChangeShowsGrowingCount();
    void listCountsWhileSorting();
    void officeOverlayShowsCoreWork();
    void listAnswerBoxOpensAfterTheWork();
    void listInsideOtherWorkLeavesItsCount();
    void exportCountsUntilTheSaveDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    formSdi *visit();
    void writeCsv(const QString &path, int rows);
    void importFile(formSdi *form, const QString &path);
    int count(const QString &table);
    void insertPeople(int rows);
    int growingCounts() const;
    percentProgress *overlay() const { return w->findChild<percentProgress *>(QStringLiteral("workOverlay")); }

    std::unique_ptr<MainWindow> w;
    QList<FileDialogSeam::Request> asked;
    QString answerPath;
    // What the paints during the work showed.
    int paintsWhileBusy = 0;
    QList<int> countsPainted;
    bool clickedMeanwhile = false;
};

void tst_longWork::init()
{
    TestEnv::clearBoxes();
    // A database of its own for every test.
    windowFixture::enterFreshFolder(QStringLiteral("run"));
    w = csvObjects::window();
    w->resize(900, 600);
    w->objectById(1)->importExportButtons = true;
    asked.clear();
    paintsWhileBusy = 0;
    countsPainted.clear();
    clickedMeanwhile = false;
    FileDialogSeam::setHandler([this](const FileDialogSeam::Request &r) {
        asked << r;
        return r.mode == FileDialogSeam::OpenFile ? answerPath : QString();
    });
}

void tst_longWork::cleanup()
{
    qApp->removeEventFilter(this);
    WorkProgress::setThreshold(20000);
    FileDialogSeam::setHandler(nullptr);
    w.reset();
    QDir::setCurrent("..");
    windowFixture::leaveFolder();
}

formSdi *tst_longWork::visit()
{
    w->findChild<QToolButton *>("tool_1")->click();
    return w->browseForm(1);
}

void tst_longWork::writeCsv(const QString &path, int rows)
{
    QByteArray text = "Name;Amount;Born;State;Town\n";
    for (int i = 0; i < rows; ++i)
        text += "Person " + QByteArray::number(100000 + i) + ";" + QByteArray::number(i % 977) + ".5;3/14/2012;Gamma;Town "
                + QByteArray::number(i % 40) + "\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void tst_longWork::importFile(formSdi *form, const QString &path)
{
    answerPath = QDir().absoluteFilePath(path);
    form->list->findChild<QToolButton *>("btn_Import")->click();
    auto *dialog = form->findChild<modalImport *>();
    QVERIFY(dialog);
    qApp->installEventFilter(this);
    dialog->findChild<QPushButton *>("ctrl_Ok")->click();
    qApp->removeEventFilter(this);
}

int tst_longWork::count(const QString &table)
{
    QSqlQuery q(*w->database());
    q.exec("SELECT COUNT(*) FROM " + table);
    return q.next() ? q.value(0).toInt() : -1;
}

bool tst_longWork::eventFilter(QObject *watched, QEvent *event)
{
    percentProgress *shown = overlay();
    if (event->type() == QEvent::Paint && shown && shown->isVisible() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == w.get()) {
        ++paintsWhileBusy;
        if (watched == shown->findChild<QProgressBar *>())
            countsPainted << shown->value();
        if (!clickedMeanwhile) {
            // A person clicks Export while the import runs.
            clickedMeanwhile = true;
            QTest::mouseClick(w->browseForm(1)->list->findChild<QToolButton *>("btn_Export"), Qt::LeftButton);
        }
    }
    return false;
}

void tst_longWork::importShowsGrowingCount()
{
    const int rows = 20000;
    WorkProgress::setThreshold(1000);
    formSdi *form = visit();
    QVERIFY(form);
    // One record already there, so that Export is enabled while the import runs.
    QSqlQuery(*w->database()).exec("INSERT INTO t1 (f1) VALUES ('Somebody')");
    form->LoadData();
    QVERIFY(form->list->findChild<QToolButton *>("btn_Export")->isEnabled());
    writeCsv("many.csv", rows);
    importFile(form, "many.csv");

    // The overlay was painted many times with a count that grew each time.
    QVERIFY2(countsPainted.size() >= 10, qPrintable(QString::number(countsPainted.size())));
    QVERIFY(paintsWhileBusy >= countsPainted.size());
    QVERIFY2(growingCounts() >= 10, qPrintable(QString::number(growingCounts())));
    QVERIFY(countsPainted.first() < countsPainted.last());

    // The import is whole, the list refreshed, the overlay gone.
    QCOMPARE(count("t1"), rows + 1);
    QCOMPARE(count("t2"), 40);
    QCOMPARE(form->list->rows()->rowCount(), rows + 1);
    QVERIFY(!overlay()->isVisible());

    // The click made meanwhile was dropped: no export was asked for, then or after.
    QVERIFY(clickedMeanwhile);
    QCoreApplication::processEvents();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().mode, FileDialogSeam::OpenFile);
    // And the window takes input again.
    QTest::mouseClick(form->list->findChild<QToolButton *>("btn_Export"), Qt::LeftButton);
    QCOMPARE(asked.size(), 2);
}

void tst_longWork::shortImportShowsNothing()
{
    formSdi *form = visit();
    QVERIFY(form);
    writeCsv("few.csv", 300);
    importFile(form, "few.csv");
    QCOMPARE(count("t1"), 300);
    QCOMPARE(form->list->rows()->rowCount(), 300);
    QVERIFY(!overlay());
    QCOMPARE(paintsWhileBusy, 0);
}

void tst_longWork::countGrowsWhileRowsAreChecked()
{
    const int rows = 20000;
    WorkProgress::setThreshold(1000);
    formSdi *form = visit();
    QVERIFY(form);
    writeCsv("checked.csv", rows);
    importFile(form, "checked.csv");
    QCOMPARE(count("t1"), rows);

    // The import counts three passes over its rows: checked, read, written.
    QCOMPARE(overlay()->maximum(), 3 * rows);
    // The first pass, before any row is read against the database, is
    // painted with a count that grows as well.
    QList<int> checking;
    for (const int painted : qAsConst(countsPainted))
        if (painted > 0 && painted < rows)
            checking << painted;
    QVERIFY2(checking.size() >= 3, qPrintable(QString::number(checking.size())));
    QVERIFY(checking.last() > checking.first());
    QVERIFY(!overlay()->isVisible());
}

void tst_longWork::insertPeople(int rows)
{
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QString("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                           "INSERT INTO t1 (f1, f2) SELECT 'Person ' || (i * 7919 % %1), i FROM c")
                       .arg(rows)));
}

int tst_longWork::growingCounts() const
{
    int growing = 0;
    for (int i = 1; i < countsPainted.size(); ++i)
        growing += countsPainted.at(i) > countsPainted.at(i - 1);
    return growing;
}

void tst_longWork::deletionShowsGrowingCount()
{
    const int rows = 30000;
    WorkProgress::setThreshold(1000);
    formSdi *form = visit();
    insertPeople(rows);
    form->LoadData();
    QCOMPARE(form->list->rows()->rowCount(), rows);
    QAction *deleteAll = nullptr;
    for (QAction *a : form->list->findChildren<QAction *>())
        if (Translator::withoutMnemonic(a->text()) == "Delete all")
            deleteAll = a;
    QVERIFY(deleteAll);
    TestEnv::answerNext(0);
    TestEnv::answerNext(0);
    qApp->installEventFilter(this);
    deleteAll->trigger();
    qApp->removeEventFilter(this);
    QCOMPARE(count("t1"), 0);
    QCOMPARE(form->list->rows()->rowCount(), 0);
    QVERIFY2(growingCounts() >= 10, qPrintable(QString::number(growingCounts())));
    QVERIFY(!overlay()->isVisible());
}

void tst_longWork::structureChangeShowsGrowingCount()
{
    const int rows = 30000;
    WorkProgress::setThreshold(1000);
    visit();
    insertPeople(rows);
    // Two fields leave in one save: the records are copied once, then
    // removed from the old table, each pass counted.
    omObject edited = *w->objectById(1);
    edited.fields.removeAt(2);
    edited.fields.removeAt(1);
    qApp->installEventFilter(this);
    w->structurePage()->saveEditedObj(edited);
    qApp->removeEventFilter(this);
    QCOMPARE(overlay()->maximum(), 2 * rows);
    QVERIFY2(growingCounts() >= 10, qPrintable(QString::number(growingCounts())));
    QVERIFY(countsPainted.last() <= 2 * rows);
    QVERIFY(!overlay()->isVisible());
    QSqlQuery q(*w->database());
    QVERIFY(q.exec(QString("SELECT COUNT(*), SUM(f1 = 'Person ' || (f0 * 7919 % %1)) FROM t1").arg(rows)) && q.next());
    QCOMPARE(q.value(0).toInt(), rows);
    QCOMPARE(q.value(1).toInt(), rows);
    QVERIFY(!q.exec("SELECT f2 FROM t1"));
    QVERIFY(!q.exec("SELECT f3_d FROM t1"));
}

void tst_longWork::listCountsWhileSorting()
{
    const int rows = 200000;
    WorkProgress::setThreshold(1000);
    formSdi *form = visit();
    insertPeople(rows);
    qApp->installEventFilter(this);
    form->LoadData();
    qApp->removeEventFilter(this);
    QCOMPARE(form->list->rows()->rowCount(), rows);
    // The sort, before the first row comes, counts up to the rows; reading
    // them counts on to twice as many.
    QCOMPARE(overlay()->maximum(), 2 * rows);
    QList<int> sorting;
    for (const int painted : qAsConst(countsPainted))
        if (painted > 0 && painted <= rows)
            sorting << painted;
    QVERIFY2(!sorting.isEmpty(), qPrintable(QString::number(countsPainted.size())));
    QVERIFY(countsPainted.last() > rows);
    QVERIFY(!overlay()->isVisible());
}

void tst_longWork::listAnswerBoxOpensAfterTheWork()
{
    const int rows = 3000;
    WorkProgress::setThreshold(1000);
    formSdi *form = visit();
    insertPeople(rows);
    QSqlQuery(*w->database()).exec("INSERT INTO t1 (f1) VALUES ('Zed')");
    const int zed = rows + 1;
    form->filter.insert(ftString, QStringLiteral("1") + QLatin1String(sep::Step) + QStringLiteral("PERSON"));
    form->LoadData();
    QCOMPARE(form->list->rows()->rowCount(), rows);
    // Asked to show Zed, whom the filter leaves out, the long refill's
    // answer opens the notice: the work is over by then, its overlay gone
    // and new work free to show itself.
    QStringList notices;
    bool overlayUnderNotice = true, newWorkShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<ctrlPopup *>(top); notice && notice->isVisible()) {
                notices << notice->findChild<QLabel *>("labelText")->text();
                overlayUnderNotice = overlay() && overlay()->isVisible();
                // Over before the notice closes: the work's input filter
                // keeps open a box that was up when the work began.
                newWorkShown = WorkProgress(nullptr, QStringLiteral("Loading"), rows).shown();
                notice->accept();
            }
    });
    watch.start(0);
    form->LoadData(zed, true);
    watch.stop();
    QCOMPARE(notices, QStringList{"Record is out of filter range."});
    QVERIFY(overlay()); // the refill was long work
    QVERIFY(!overlayUnderNotice);
    QVERIFY(newWorkShown);
    QCOMPARE(form->list->rows()->rowCount(), rows);
    QVERIFY(!overlay()->isVisible());
}

void tst_longWork::listInsideOtherWorkLeavesItsCount()
{
    const int rows = 200000;
    formSdi *form = visit();
    insertPeople(rows);
    WorkProgress::setThreshold(1000);
    // The counts as the work reports them, before any overlay clamps them.
    struct Counts : WorkProgressSink {
        QList<qint64> steps;
        void workStarted(const QString &, qint64) override {}
        void workStep(qint64 done) override { steps << done; }
        void workEnded() override {}
    } counts;
    WorkProgressSink *overlaySink = WorkProgress::sink();
    WorkProgress::setSink(&counts);
    {
        // Other long work refills the list: the list's sort, its own count
        // not on show, does not move that work's count toward its rows
        // (reading them counts on from the rows, as nested work does).
        WorkProgress outer(nullptr, QStringLiteral("Data import"), 1000);
        QVERIFY(outer.shown());
        form->LoadData();
    }
    WorkProgress::setSink(overlaySink);
    QCOMPARE(form->list->rows()->rowCount(), rows);
    QList<qint64> sorting;
    for (const qint64 done : qAsConst(counts.steps))
        if (done > 0 && done <= rows)
            sorting << done;
    QVERIFY2(sorting.isEmpty(), qPrintable(QString::number(sorting.value(0))));
    QVERIFY(!counts.steps.isEmpty()); // the window was kept painting
}

// An export of 300,000 records: the rows are read and the file's lines
// made in one overlay whose count moves on through both, the window
// painting all along; the save dialog opens once the overlay is gone.
void tst_longWork::exportCountsUntilTheSaveDialog()
{
    const int rows = 300000;
    formSdi *form = visit();
    insertPeople(rows);
    form->LoadData();
    QCOMPARE(form->list->total(), rows);
    bool overlayAtDialog = true;
    QString saved = QDir().absoluteFilePath("people.csv");
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
        asked << r;
        overlayAtDialog = overlay() && overlay()->isVisible();
        return saved;
    });
    // Every turn of the event loop from the click to the dialog (the work's
    // turns run no timers: the dispatcher tells of them): the longest
    // stretch without one, and the counts shown at the turns.
    QElapsedTimer clock, sinceTurn;
    qint64 longestMs = 0;
    QList<int> countsAtTurns;
    const auto turns = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [&] {
        longestMs = qMax(longestMs, sinceTurn.elapsed());
        sinceTurn.restart();
        if (overlay() && overlay()->isVisible() && (countsAtTurns.isEmpty() || countsAtTurns.last() != overlay()->value()))
            countsAtTurns << overlay()->value();
    });
    clock.start();
    sinceTurn.start();
    QTest::mouseClick(form->list->findChild<QToolButton *>("btn_Export"), Qt::LeftButton);
    disconnect(turns);
    qDebug("longest stretch without a turn of the event loop: %lld ms of %lld ms", longestMs, clock.elapsed());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().mode, FileDialogSeam::SaveFile);
    QVERIFY(!overlayAtDialog);
    QVERIFY(overlay());
    QCOMPARE(overlay()->maximum(), 2 * rows);
    // The count moved on while the rows were read, and again while the
    // lines were made.
    int reading = 0, making = 0;
    for (const int shown : qAsConst(countsAtTurns))
        ++(shown <= rows ? reading : making);
    QVERIFY2(reading >= 10 && making >= 10, qPrintable(QStringLiteral("%1 %2").arg(reading).arg(making)));
    for (int i = 1; i < countsAtTurns.size(); ++i)
        QVERIFY(countsAtTurns.at(i) > countsAtTurns.at(i - 1));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), rows + 1);
}

VESK_TEST_MAIN(tst_longWork)
// An office fill's overlay hears the core's long work as its own calls: the
// count in percent steps, however many items the work has.
void tst_longWork::officeOverlayShowsCoreWork()
{
    WorkProgress::setThreshold(1000);
    RecordingProgress progress;
    WorkProgressSink *const windowSink = WorkProgress::sink();
    WorkProgress::setSink(&progress);
    {
        WorkProgress work(nullptr, QStringLiteral("Deleting records"), 1000);
        for (qint64 done = 1; done <= 1000; ++done)
            work.step(done);
    }
    WorkProgress::setSink(windowSink);
    QCOMPARE(progress.events.mid(0, 3), (QStringList{"max 100", "show", "Deleting records"}));
    QCOMPARE(progress.events.count(QStringLiteral("step")), 100);
    QCOMPARE(progress.events.size(), 104);
    QCOMPARE(progress.events.last(), QStringLiteral("hide"));
}

#include "tst_longWork.moc"

