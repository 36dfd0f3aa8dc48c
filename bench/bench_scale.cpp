// An object of six fields at 100,000 and 1,000,000 records (the variable
// VESK_SCALE_SIZES, a comma-separated list, replaces the sizes), timed
// through the real windows: deleting the visible half ("Delete all" on a
// filter keeping half, to the refilled list), one field deleted, one
// field's kind changed, two fields deleted in one save, a refill of all
// rows (the filter cleared) and a text filter on non-ASCII names. Beside
// each, the sqlite3 shell runs the same statements on a copy of the same
// file, in tight alternating pairs; the medians of three are compared.
// Per job and size one line: the times, their ratio, the longest the event
// loop went without a turn and the peak memory above what the process held
// before; the last line is the largest ratio.
#include "MainWindow.h"
#include "MessageSeam.h"
#include "areaFilter.h"
#include "areaList.h"
#include "areaListModel.h"
#include "benchMemory.h"
#include "benchQuiet.h"
#include "cmn.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"
#include "sqliteShell.h"
#include "Translator.h"
#include "benchNumbers.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int pairs = 3;
// The filter that keeps half of the records: every other name is Cyrillic.
const QString typedFilter = QStringLiteral("іван");
const QString shellPattern = QStringLiteral("'%Іван%'");

// One timed action of ours: seconds, the longest stretch without a loop
// turn (ms) and the peak above the resident memory before it (MB).
struct Run {
    double seconds = 0;
    double stretchMs = 0;
    double peakMb = 0;
};

Run timed(const std::function<void()> &action)
{
    QApplication::processEvents();
    const double before = processMemory().second;
    resetPeakMemory();
    QElapsedTimer t, sinceTurn;
    qint64 longestUs = 0;
    auto turned = [&]() {
        longestUs = std::max(longestUs, sinceTurn.nsecsElapsed() / 1000);
        sinceTurn.restart();
    };
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, turned);
    t.start();
    sinceTurn.start();
    action();
    QApplication::processEvents();
    turned();
    Run run;
    run.seconds = t.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    run.stretchMs = longestUs / 1000.0;
    run.peakMb = std::max(0.0, processMemory().first - before);
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

omField *add(omObject &o, int type, const QString &name)
{
    omField *f = createField(type, int(o.fields.size()) + 1, name, true, 0);
    o.fields << omFieldPtr(f);
    o.nextFieldId = int(o.fields.size()) + 1;
    return f;
}

// The six-field object 1 with `records` records, in the database of the
// current folder.
void buildDatabase(int records)
{
    MainWindow w;
    omObject o(1, QStringLiteral("Customer"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    static_cast<omStringField *>(add(o, ftString, QStringLiteral("Name")))->inFilter = true;
    add(o, ftString, QStringLiteral("Note"));
    static_cast<omNumberField *>(add(o, ftNumber, QStringLiteral("Amount")))->decimals = 2;
    add(o, ftDate, QStringLiteral("Since"));
    static_cast<omRadioField *>(add(o, ftSwitch, QStringLiteral("Kind")))->variants
        = QStringList{QStringLiteral("private"), QStringLiteral("company"), QStringLiteral("state")};
    add(o, ftNumber, QStringLiteral("Code"));
    w.structurePage()->saveObj(o);
    QSqlDatabase &db = *w.database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO t1 (f1, f2, f3, f4, f4_d, f4_m, f5, f6) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    quint32 seed = 12345;
    for (int i = 0; i < records; ++i) {
        seed = seed * 1103515245u + 12345u;
        const QString number = QString::number(seed % 1000000);
        q.addBindValue((i % 2 ? QStringLiteral("Ivan Bondar ") : QStringLiteral("Іван Бондар ")) + number);
        q.addBindValue(QStringLiteral("Note %1").arg(i % 977));
        q.addBindValue((seed % 100000) / 7.0);
        q.addBindValue(2456000 + i % 3000);
        q.addBindValue(1 + i % 28);
        q.addBindValue(1 + i % 12);
        q.addBindValue(i % 3);
        q.addBindValue(i);
        q.exec();
    }
    db.commit();
}

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// The list request's statement as the shell runs it, ASCII upper() in place
// of the program's Unicode one.
QString listSql(const QString &where)
{
    return QStringLiteral("SELECT t1.f0, t1.f1, t1.f2, t1.f3, t1.f4, t1.f5, t1.f6 FROM t1") + where
           + QStringLiteral(" ORDER BY upper(t1.f1) COLLATE BINARY ASC;\n");
}

QString filterWhere()
{
    return QStringLiteral(" WHERE upper(t1.f1) LIKE ") + shellPattern + QStringLiteral(" ESCAPE '\\'");
}

// One table copy without `dropped`, as the shell does it.
QString copyWithout(const QStringList &dropped)
{
    const QList<QPair<QString, QString>> columns{{"f0", "INTEGER PRIMARY KEY"}, {"f1", "TEXT"}, {"f2", "TEXT"},
                                                 {"f3", "REAL"}, {"f4", "INTEGER"}, {"f4_d", "INTEGER"},
                                                 {"f4_m", "INTEGER"}, {"f5", "INTEGER"}, {"f6", "REAL"}};
    QStringList defs, names;
    for (const auto &c : columns) {
        if (dropped.contains(c.first))
            continue;
        defs << c.first + QLatin1Char(' ') + c.second;
        names << c.first;
    }
    return QStringLiteral("CREATE TABLE t1_new (%1);\nINSERT INTO t1_new SELECT %2 FROM t1;\nDROP TABLE t1;\n"
                          "ALTER TABLE t1_new RENAME TO t1;\n")
        .arg(defs.join(QLatin1String(", ")), names.join(QLatin1String(", ")));
}

QAction *menuAction(QWidget *widget, const QString &text)
{
    for (QAction *a : widget->findChildren<QAction *>())
        if (Translator::withoutMnemonic(a->text()) == text)
            return a;
    return nullptr;
}

formSdi *visit(MainWindow &w)
{
    w.findChild<QToolButton *>(QStringLiteral("tool_1"))->click();
    QApplication::processEvents();
    return w.browseForm(1);
}

void typeFilter(formSdi *form, const QString &text)
{
    auto *name = static_cast<QLineEdit *>(form->filterArea->control(1));
    name->setText(text);
    QMetaObject::invokeMethod(name, "textEdited", Q_ARG(QString, text));
    form->repaint();
}

qint64 count(MainWindow &w)
{
    QSqlQuery q(*w.database());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM t1")) && q.next() ? q.value(0).toLongLong() : -1;
}

struct Job {
    QList<double> ours, shell;
    double stretchMs = 0, peakMb = 0;
    void add(const Run &run, double shellSeconds)
    {
        ours << run.seconds;
        shell << shellSeconds;
        stretchMs = std::max(stretchMs, run.stretchMs);
        peakMb = std::max(peakMb, run.peakMb);
    }
};

double largestRatio = 0;

void print(const char *job, int size, const Job &j)
{
    const double ours = median(j.ours), shell = median(j.shell);
    const double ratio = shell > 0 ? ours / shell : 0;
    largestRatio = std::max(largestRatio, ratio);
    std::printf("%s %d: ours %.3f s, shell %.3f s, ratio %.2f, longest stretch %.0f ms, peak %.0f MB\n", job, size,
                ours, shell, ratio, j.stretchMs, j.peakMb);
    std::fflush(stdout);
}

// A structure change: `edit` makes the saved object from the stored one;
// the shell runs `script` in one transaction.
void structureJob(const char *name, int size, const QString &base, const QString &work,
                  const std::function<void(omObject &)> &edit, const QString &script)
{
    Job job;
    for (int i = 0; i < pairs; ++i) {
        copyFolder(base, work);
        QDir::setCurrent(work);
        Run run;
        {
            MainWindow w;
            w.resize(1000, 700);
            w.show();
            QApplication::processEvents();
            omObject edited(*w.objectById(1));
            edit(edited);
            run = timed([&]() { w.structurePage()->saveEditedObj(edited); });
        }
        copyFolder(base, work);
        const double shell = runSqliteShell(work + QStringLiteral("/Vesk.dat"),
                                            QStringLiteral("BEGIN;\n") + script + QStringLiteral("COMMIT;\n"))
                             / 1000.0;
        job.add(run, shell);
    }
    print(name, size, job);
}

void removeField(omObject &o, int id)
{
    for (int i = 0; i < o.fields.size(); ++i)
        if (o.fields.at(i)->id == id) {
            o.fields.removeAt(i);
            return;
        }
}

// VESK_SCALE_LIST_ONLY set: only the refill and the text filter run.
const bool listOnly = qEnvironmentVariableIsSet("VESK_SCALE_LIST_ONLY");

void runSize(int size, const QString &root)
{
    const QString base = root + QStringLiteral("/base"), work = root + QStringLiteral("/work");
    QDir().mkpath(base);
    QDir::setCurrent(base);
    buildDatabase(size);

    // Deleting the visible half, to the refilled list.
    if (!listOnly) {
        Job job;
        for (int i = 0; i < pairs; ++i) {
            copyFolder(base, work);
            QDir::setCurrent(work);
            Run run;
            QStringList ids;
            {
                MainWindow w;
                w.resize(1000, 700);
                w.show();
                formSdi *form = visit(w);
                typeFilter(form, typedFilter);
                QApplication::processEvents();
                {
                    QSqlQuery q(*w.database());
                    q.exec(QStringLiteral("SELECT f0 FROM t1 WHERE f1 LIKE ") + shellPattern + QStringLiteral(" ORDER BY f0"));
                    while (q.next())
                        ids << q.value(0).toString();
                }
                QAction *deleteAll = menuAction(form->list, QStringLiteral("Delete all"));
                run = timed([&]() { deleteAll->trigger(); });
                if (count(w) != size - ids.size())
                    std::printf("delete: %lld records left, %lld expected\n", count(w), qint64(size - ids.size()));
            }
            copyFolder(base, work);
            const double shell
                = runSqliteShell(work + QStringLiteral("/Vesk.dat"),
                                 QStringLiteral("BEGIN;\nDELETE FROM t1 WHERE f0 IN (") + ids.join(QLatin1String(", "))
                                     + QStringLiteral(");\nCOMMIT;\n.output /dev/null\n") + listSql(filterWhere()))
                  / 1000.0;
            job.add(run, shell);
        }
        print("delete visible half", size, job);
    }

    if (!listOnly) {
        structureJob("delete one field", size, base, work, [](omObject &o) { removeField(o, 2); },
                     copyWithout({"f2"}));
        structureJob(
            "change one field's kind", size, base, work,
            [](omObject &o) {
                removeField(o, 3);
                o.fields.insert(2, omFieldPtr(createField(ftString, 7, QStringLiteral("Amount"), true, 0)));
                o.nextFieldId = 8;
            },
            copyWithout({"f3"}) + QStringLiteral("ALTER TABLE t1 ADD f7 TEXT;\n"));
        structureJob(
            "delete two fields", size, base, work,
            [](omObject &o) {
                removeField(o, 2);
                removeField(o, 6);
            },
            copyWithout({"f2", "f6"}));
    }

    // The text filter and the refill of all rows, on one window.
    {
        Job filterJob, refillJob;
        copyFolder(base, work);
        QDir::setCurrent(work);
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        formSdi *form = visit(w);
        const QString file = work + QStringLiteral("/Vesk.dat");
        for (int i = 0; i < pairs; ++i) {
            const Run filtered = timed([&]() { typeFilter(form, typedFilter); });
            if (form->list->rows()->rowCount() != size / 2)
                std::printf("filter: %d rows, %d expected\n", form->list->rows()->rowCount(), size / 2);
            filterJob.add(filtered,
                          runSqliteShell(file, QStringLiteral(".output /dev/null\n") + listSql(filterWhere())) / 1000.0);
            const Run refilled = timed([&]() { typeFilter(form, QString()); });
            if (form->list->rows()->rowCount() != size)
                std::printf("refill: %d rows, %d expected\n", form->list->rows()->rowCount(), size);
            refillJob.add(refilled, runSqliteShell(file, QStringLiteral(".output /dev/null\n") + listSql(QString()))
                                        / 1000.0);
        }
        print("refill all rows", size, refillJob);
        print("text filter, non-ASCII names", size, filterJob);
    }
    QDir::setCurrent(root);
    QDir(base).removeRecursively();
    QDir(work).removeRecursively();
}

}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    quietBenchEnvironment(dir.path());
    QApplication app(argc, argv);
    benchPlainNumbers();
    // Every question is answered Yes; a failure is printed.
    MessageSeam::setHandler([](const MessageSeam::Box &box) {
        if (box.kind != MessageSeam::Question)
            std::printf("box: %s\n", qPrintable(box.text));
        return 0;
    });
    QList<int> sizes{100000, 1000000};
    const QString chosen = qEnvironmentVariable("VESK_SCALE_SIZES");
    if (!chosen.isEmpty()) {
        sizes.clear();
        for (const QString &piece : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (piece.trimmed().toInt() > 0)
                sizes << piece.trimmed().toInt();
    }
    for (int size : sizes)
        runSize(size, dir.path());
    std::printf("ratio: %.2f\n", largestRatio);
    return 0;
}
