// One long value through the real windows: a CSV file whose record holds a
// long text of N characters (default 1,000,000, the first argument) is
// previewed and imported through the browse form, the record is shown in
// the detail area, another record is selected and this one again, its
// editor opens and saves it unchanged, and it is selected once more. For
// each step the longest stretch without a turn of the event loop, and the
// whole run's. The value is once base64 without a space (an embedded
// signature, a token) and, as the reference, the same length in words,
// each in a process of its own. `ratio:` is the longest stretch without a
// space over the longest in words.
#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "areaDetail.h"
#include "areaList.h"
#include "areaListModel.h"
#include "benchMemory.h"
#include "benchNumbers.h"
#include "benchQuiet.h"
#include "cmn.h"
#include "formModal.h"
#include "formSdi.h"
#include "modalImport.h"
#include "omObject.h"
#include "omStringField.h"
#include "sdiObjects.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

int length = 1000000;

QString longValue(bool words)
{
    QString value;
    value.reserve(length);
    if (words) {
        static const char *const list[] = {"signature", "of", "the", "record", "token", "kept", "here", "whole",
                                           "and", "long", "enough", "to", "matter"};
        for (int i = 0; value.size() < length; ++i) {
            if (!value.isEmpty())
                value += QLatin1Char(' ');
            value += QLatin1String(list[(i * 7 + i / 5) % 13]);
        }
    } else {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < length; ++i)
            value += QLatin1Char(alphabet[(i * 37 + i / 64) % 64]);
    }
    value.truncate(length);
    // A value ends where its text does: the editor keeps no space there.
    if (value.endsWith(QLatin1Char(' ')))
        value[value.size() - 1] = QLatin1Char('s');
    return value;
}

// The longest stretch between two turns of the event loop, per step.
struct Stretches {
    QElapsedTimer sinceTurn;
    qint64 longestUs = 0;
    QString step, longestStep;
    QStringList perStep;
    qint64 stepLongestUs = 0;

    void turned()
    {
        const qint64 us = sinceTurn.nsecsElapsed() / 1000;
        stepLongestUs = qMax(stepLongestUs, us);
        if (us > longestUs) {
            longestUs = us;
            longestStep = step;
        }
        sinceTurn.restart();
    }
    void begin(const QString &name)
    {
        if (!step.isEmpty())
            perStep << QStringLiteral("%1:%2").arg(step).arg(stepLongestUs / 1000.0, 0, 'f', 0);
        step = name;
        stepLongestUs = 0;
    }
};

// Turns the event loop until `done` holds and then a little longer, for
// what the step left queued (a deferred layout, a paint); false after 10 minutes.
bool until(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 600000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return true;
}

void clickRow(QTableView *view, int row)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// In a process of its own, in a fresh folder: the run for the value in
// `file`. Prints the longest stretch (ms), its step, the whole time (ms),
// whether the value came back whole and unchanged, and the steps' stretches.
int runProcess(const QString &file, const QString &value)
{
    MainWindow w;
    w.resize(1000, 700);
    w.show();
    omObject o(1, QStringLiteral("Document"), 3);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    auto *token = static_cast<omStringField *>(createField(ftString, 2, QStringLiteral("Signature"), true, 0));
    token->longText = true;
    o.fields << omFieldPtr(token);
    o.importExportButtons = true;
    w.structurePage()->saveObj(o);
    w.findChild<QToolButton *>(QStringLiteral("tool_1"))->click();
    QApplication::processEvents();
    formSdi *form = w.browseForm(1);
    if (!form)
        return 1;
    QTableView *view = form->list->table();
    FileDialogSeam::setHandler([file](const FileDialogSeam::Request &) { return file; });
    const auto stored = [&w] {
        QSqlQuery q(*w.database());
        q.exec(QStringLiteral("SELECT f2 FROM t1 WHERE f1 = 'A'"));
        return q.next() ? q.value(0).toString() : QString();
    };

    Stretches s;
    QElapsedTimer whole;
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                             [&s] { s.turned(); });
    whole.start();
    s.sinceTurn.start();
    s.begin(QStringLiteral("preview"));
    form->list->findChild<QToolButton *>(QStringLiteral("btn_Import"))->click();
    auto *importDialog = form->findChild<modalImport *>();
    if (!importDialog)
        return 1;
    until([] { return true; }); // the preview shown
    s.begin(QStringLiteral("import"));
    importDialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    bool ok = until([&] { return form->list->rows()->rowCount() == 2 && form->list->selected() > 0; });
    const int id = form->list->selected();
    s.begin(QStringLiteral("other"));
    clickRow(view, 1);
    ok = ok && until([&] { return form->list->selected() != id; });
    s.begin(QStringLiteral("again"));
    clickRow(view, 0);
    ok = ok && until([&] { return form->list->selected() == id; });
    s.begin(QStringLiteral("editor"));
    bool saved = false;
    // The editor runs its own loop: it is found from a timer inside it.
    auto *driver = new QTimer(&w);
    QObject::connect(driver, &QTimer::timeout, [&] {
        auto *editor = QApplication::activeModalWidget() ? qobject_cast<formModal *>(QApplication::activeModalWidget())
                                                         : nullptr;
        if (!editor || !editor->isVisible() || saved)
            return;
        saved = true;
        s.begin(QStringLiteral("save"));
        editor->findChild<QPushButton *>(QStringLiteral("ctrl_Save"))->click();
    });
    driver->start(200);
    form->detail->findChild<QToolButton *>(QStringLiteral("btn_Edit"))->click();
    driver->stop();
    ok = ok && saved && until([] { return !QApplication::activeModalWidget(); });
    s.begin(QStringLiteral("other2"));
    clickRow(view, 1);
    ok = ok && until([&] { return form->list->selected() != id; });
    s.begin(QStringLiteral("again2"));
    clickRow(view, 0);
    ok = ok && until([&] { return form->list->selected() == id; });
    s.turned();
    s.begin(QString());
    const qint64 wholeMs = whole.elapsed();
    QObject::disconnect(connection);
    FileDialogSeam::setHandler(nullptr);
    const bool whole_ = ok && stored() == value;
    std::printf("%.1f %s %lld %d %s\n", s.longestUs / 1000.0, qPrintable(s.longestStep), (long long)wholeMs,
                whole_ ? 1 : 0, qPrintable(s.perStep.join(QLatin1Char(','))));
    return 0;
}

struct Figures {
    bool ok = false;
    double longestMs = 0;
    QString step, steps;
    qint64 wholeMs = 0;
};

Figures measure(const QString &name, bool words)
{
    QDir().mkdir(name);
    const QString folder = QDir().absoluteFilePath(name);
    const QString file = folder + QLatin1String("/import.csv");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("Name;Signature\nA;" + longValue(words).toUtf8() + "\nB;short\n");
    }
    QProcess self;
    self.setWorkingDirectory(folder);
    self.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    self.start(QCoreApplication::applicationFilePath(),
               {QString::number(length), QStringLiteral("--run"), file, words ? QStringLiteral("words") : QString()});
    self.waitForFinished(-1);
    const QList<QByteArray> line = self.readAllStandardOutput().trimmed().split(' ');
    Figures f;
    if (line.size() != 5)
        return f;
    f.longestMs = line[0].toDouble();
    f.step = QString::fromUtf8(line[1]);
    f.wholeMs = line[2].toLongLong();
    f.ok = line[3] == "1";
    f.steps = QString::fromUtf8(line[4]);
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%s: longest stretch without an event-loop turn %.0f ms (%s; %s), the whole run %.1f s, the value "
                "saved back %s\n",
                what, f.longestMs, qPrintable(f.step), qPrintable(f.steps), f.wholeMs / 1000.0,
                f.ok ? "whole and unchanged" : "NOT WHOLE");
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen unless a display is asked for (under xvfb-run, QT_QPA_PLATFORM=xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir quiet;
    if (qEnvironmentVariableIsEmpty("VESK_SITE_URL"))
        quietBenchEnvironment(quiet.path());
    QApplication app(argc, argv);
    benchPlainNumbers();
    length = benchCount(argc, argv, length);
    if (argc > 3 && QByteArray(argv[2]) == "--run")
        return runProcess(QString::fromLocal8Bit(argv[3]), longValue(argc > 4 && QByteArray(argv[4]) == "words"));

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const Figures token = measure(QStringLiteral("token"), false);
    const Figures words = measure(QStringLiteral("words"), true);
    std::printf("a record with a long text of %d characters imported, shown, selected again, edited and saved, "
                "selected again; per step its longest stretch in ms\n",
                length);
    print("without a space (base64)", token);
    print("the same length in words (reference)", words);
    std::printf("bound: no stretch over 500 ms: %s\n",
                token.ok && token.longestMs <= 500 && words.longestMs <= 500 ? "held" : "NOT HELD");
    std::printf("ratio: %.2f\n", words.longestMs > 0 ? token.longestMs / words.longestMs : 0.0);
    return token.ok && words.ok ? 0 : 1;
}
