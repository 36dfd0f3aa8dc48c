// A working day through the real windows: a folder of five objects with
// records and templates, and for each kind of operation (an object switch,
// an added record, an edited record, a filter, an HTML, Word and Excel fill,
// a structure change) N operations (default 3,000; the first argument or
// VESK_SESSION_OPS shortens it) on a fresh copy of the folder. Each
// operation is its own step of the event loop, as a person's clicks are, so
// deferred deletions run between them; fills hand their documents to the
// opener seam, never to an office program. For each kind: the anonymous
// resident memory (RssAnon) and glibc's bytes in use (mallinfo2) at
// operation N/3 and N, and the growth per operation between them. The
// reference is the window alone, stepped as often with nothing to do.
// `ratio:` is the largest kind's kB per operation over its bound.
// VESK_SESSION_SEED=DIR builds the folder there and keeps it, for a heap
// profiler on one kind ("--kind K DIR COPY OPS"), which
// VESK_SESSION_EXIT_NOW=1 ends at once after the last operation, so that
// what is held then counts as kept. VESK_SESSION_WIDGETS=1 lists, at the end of each kind, the widgets alive
// more than five times over.
#include "MainWindow.h"
#include "MessageSeam.h"
#include "PromoCache.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "areaFilter.h"
#include "areaList.h"
#include "benchMemory.h"
#include "cmn.h"
#include "formModal.h"
#include "formSdi.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "omStringField.h"
#include "sdiObjects.h"
#include "windowFixture.h"
#include "benchNumbers.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

struct Sample {
    double rssKb = 0;  // RssAnon
    double heapKb = 0; // glibc's bytes in use
    int widgets = 0;   // alive, to tell a widget kept from memory kept
};

Sample sample()
{
    Sample s;
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("RssAnon:"))
                s.rssKb = line.mid(8).simplified().split(' ').value(0).toDouble();
    const struct mallinfo2 m = mallinfo2();
    s.heapKb = double(m.uordblks + m.hblkhd) / 1024.0;
    s.widgets = int(QApplication::allWidgets().size());
    return s;
}

omField *add(omObject &o, int type, const QString &name)
{
    omField *f = createField(type, o.nextFieldId, name, true, 0);
    o.fields << omFieldPtr(f);
    ++o.nextFieldId;
    return f;
}

omObject town()
{
    omObject o(1, QStringLiteral("Town"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    static_cast<omStringField *>(add(o, ftString, QStringLiteral("Name")))->inFilter = true;
    add(o, ftString, QStringLiteral("Region"));
    return o;
}

omObject client()
{
    omObject o(2, QStringLiteral("Client"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    static_cast<omStringField *>(add(o, ftString, QStringLiteral("Name")))->inFilter = true;
    static_cast<omNumberField *>(add(o, ftNumber, QStringLiteral("Balance")))->decimals = 2;
    add(o, ftDate, QStringLiteral("Since"));
    static_cast<omRadioField *>(add(o, ftSwitch, QStringLiteral("Kind")))->variants
        = QStringList{QStringLiteral("private"), QStringLiteral("company")};
    static_cast<omObjLinkField *>(add(o, ftObject, QStringLiteral("Town")))->sourceObjectId = 1;
    add(o, ftString, QStringLiteral("Notes"));
    return o;
}

omObject product()
{
    omObject o(3, QStringLiteral("Product"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    add(o, ftString, QStringLiteral("Title"));
    static_cast<omNumberField *>(add(o, ftNumber, QStringLiteral("Price")))->decimals = 2;
    return o;
}

omObject order()
{
    omObject o(4, QStringLiteral("Order"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    static_cast<omStringField *>(add(o, ftString, QStringLiteral("Number")))->inFilter = true;
    add(o, ftDate, QStringLiteral("Date"));
    static_cast<omObjLinkField *>(add(o, ftObject, QStringLiteral("Client")))->sourceObjectId = 2;
    static_cast<omObjLinkField *>(add(o, ftObject, QStringLiteral("Product")))->sourceObjectId = 3;
    static_cast<omNumberField *>(add(o, ftNumber, QStringLiteral("Sum")))->decimals = 2;
    return o;
}

omObject note()
{
    omObject o(5, QStringLiteral("Note"), 1);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    add(o, ftString, QStringLiteral("Text"));
    add(o, ftDate, QStringLiteral("Day"));
    return o;
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        std::fprintf(stderr, "failed: %s\n", qPrintable(sql));
}

// The five objects, 40 records each, and Client's three templates.
void buildFolder(const QString &path)
{
    QDir().mkpath(path);
    const QString back = QDir::currentPath();
    QDir::setCurrent(path);
    {
        MainWindow w;
        w.resize(1100, 750);
        w.show();
        sdiObjects *page = w.structurePage();
        for (const omObject &o : {town(), client(), product(), order(), note()})
            page->saveObj(o);
        QSqlDatabase db = *w.database();
        exec(db, QStringLiteral("BEGIN"));
        for (int i = 1; i <= 40; ++i) {
            const QString n = QString::number(i);
            exec(db, QStringLiteral("INSERT INTO t1 (f0, f1, f2) VALUES (%1, 'Town %1', 'Region %2')")
                         .arg(n, QString::number(i % 4)));
            exec(db, QStringLiteral("INSERT INTO t2 (f0, f1, f2, f3, f4, f5, f6) VALUES "
                                    "(%1, 'Client %1', %1.5, %2, %3, %1, 'note %1')")
                         .arg(n, QString::number(2455992 + i), QString::number(i % 2)));
            exec(db, QStringLiteral("INSERT INTO t3 (f0, f1, f2) VALUES (%1, 'Product %1', %1.25)").arg(n));
            exec(db, QStringLiteral("INSERT INTO t4 (f0, f1, f2, f3, f4, f5) VALUES "
                                    "(%1, 'N-%1', %2, %1, %1, %1.75)")
                         .arg(n, QString::number(2456000 + i)));
            exec(db, QStringLiteral("INSERT INTO t5 (f0, f1, f2) VALUES (%1, 'Text %1', %2)")
                         .arg(n, QString::number(2456100 + i)));
        }
        exec(db, QStringLiteral("COMMIT"));
        QDir().mkpath(QStringLiteral("Client"));
        page->selectedObjectId = 2;
        page->createHtml(QDir::current().absoluteFilePath(QStringLiteral("Client/Card.html")),
                         QStringLiteral("Card"));
        page->createWord(QDir::current().absoluteFilePath(QStringLiteral("Client/Letter.docx")));
        page->createExcel(QDir::current().absoluteFilePath(QStringLiteral("Client/Sheet.xlsx")));
        w.close();
    }
    QDir::setCurrent(back);
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        it.next();
        const QString target = to + it.filePath().mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(it.filePath(), target);
    }
}

// Runs act on the modal dialog the next call opens, from inside its loop.
void onNextModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget *modal = QApplication::activeModalWidget())
            act(modal);
        else
            std::fprintf(stderr, "no modal dialog open\n");
    });
}

QToolButton *objectButton(MainWindow *w, int objectId)
{
    return w->findChild<QToolButton *>(QStringLiteral("tool_%1").arg(objectId));
}

formSdi *showObject(MainWindow *w, int objectId)
{
    if (QToolButton *b = objectButton(w, objectId))
        b->click();
    return w->browseForm(objectId);
}

QToolButton *templateButton(formSdi *form, const QString &name)
{
    for (QToolButton *b : form->detail->findChildren<QToolButton *>())
        if (b->objectName() == QLatin1String("tool_") && b->text() == name)
            return b;
    return nullptr;
}

void retype(QLineEdit *edit, const QString &text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The record editor that the click opens: its first field retyped, saved.
void editInModal(QAbstractButton *opener, const QString &text)
{
    onNextModal([text](QWidget *modal) {
        if (auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edit_0")))
            retype(edit, text);
        if (auto *save = modal->findChild<QPushButton *>(QStringLiteral("ctrl_Save")))
            save->click();
        if (QApplication::activeModalWidget() == modal)
            static_cast<QDialog *>(modal)->reject();
    });
    opener->click();
}

// Client's object dialog opened from the structure page, its Notes field's
// default changed, saved; then Client's browse form shown again.
void structureChange(MainWindow *w, int n)
{
    if (QAction *structure = windowFixture::menuAction(w, QStringLiteral("Structure")))
        structure->trigger();
    sdiObjects *page = w->structurePage();
    auto *objects = page->findChild<QListWidget *>(QStringLiteral("listObj"));
    for (int i = 0; i < objects->count(); ++i)
        if (objects->item(i)->text() == QLatin1String("Client")) {
            objects->clearSelection();
            objects->setCurrentItem(objects->item(i));
            objects->item(i)->setSelected(true);
        }
    onNextModal([n](QWidget *dialog) {
        auto *fields = dialog->findChild<QListWidget *>(QStringLiteral("listFields"));
        for (int i = 0; fields && i < fields->count(); ++i)
            if (fields->item(i)->text() == QLatin1String("Notes")) {
                fields->clearSelection();
                fields->setCurrentItem(fields->item(i));
                fields->item(i)->setSelected(true);
            }
        if (auto *def = dialog->findChild<QLineEdit *>(QStringLiteral("editStringDefault")))
            retype(def, n % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        if (auto *save = dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Save")))
            save->click();
        if (QApplication::activeModalWidget() == dialog)
            static_cast<QDialog *>(dialog)->reject();
    });
    if (auto *edit = page->findChild<QToolButton *>(QStringLiteral("btn_Edit")))
        edit->click();
    showObject(w, 2);
}

struct Kind {
    const char *name;
    double bound; // kB per operation
    std::function<void(MainWindow *, int)> op;
};

struct Result {
    Sample first, last;
};

// Starts a window on a fresh copy of the folder and runs ops operations of
// the kind, each from its own turn of the event loop.
Result runKind(const QString &seed, const QString &copy, const Kind &kind, int ops)
{
    copyFolder(seed, copy);
    const QString back = QDir::currentPath();
    QDir::setCurrent(copy);
    Result r;
    {
        MainWindow w;
        w.resize(1100, 750);
        w.show();
        QApplication::processEvents();
        showObject(&w, 2);
        const int firstAt = std::max(1, ops / 3);
        int done = 0;
        QEventLoop loop;
        std::function<void()> step = [&] {
            kind.op(&w, done);
            ++done;
            if (done == firstAt)
                r.first = sample();
            if (done == ops) {
                r.last = sample();
                // For a heap profiler: what is held now is shown as kept.
                if (qEnvironmentVariableIsSet("VESK_SESSION_EXIT_NOW")) {
                    std::fflush(nullptr);
                    _exit(0);
                }
                if (qEnvironmentVariableIsSet("VESK_SESSION_WIDGETS")) {
                    QHash<QString, int> by;
                    for (QWidget *x : QApplication::allWidgets())
                        ++by[QString::fromLatin1(x->metaObject()->className()) + QLatin1Char(' ') + x->objectName()];
                    for (auto it = by.cbegin(); it != by.cend(); ++it)
                        if (it.value() > 5)
                            std::fprintf(stderr, "%5d %s\n", it.value(), qPrintable(it.key()));
                    QSqlQuery q(*w.database());
                    q.exec(QStringLiteral("SELECT COUNT(*), MAX(f1) FROM t2"));
                    if (q.next())
                        std::fprintf(stderr, "Client: %d records, last name %s\n", q.value(0).toInt(),
                                     qPrintable(q.value(1).toString()));
                }
                loop.quit();
                return;
            }
            QTimer::singleShot(0, step);
        };
        QTimer::singleShot(0, step);
        loop.exec();
        w.close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(back);
    return r;
}

QList<Kind> sessionKinds()
{
    auto fill = [](const char *name) {
        return [name = QString::fromLatin1(name)](MainWindow *w, int) {
            formSdi *form = w->browseForm(2);
            if (QToolButton *b = form ? templateButton(form, name) : nullptr)
                b->click();
            // A page shown in the program's own viewer is read and closed.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->objectName() == QLatin1String("formHtmlView"))
                    if (auto *close = top->findChild<QPushButton *>(QStringLiteral("ctrl_Close")))
                        close->click();
        };
    };
    return {
        {"window alone (reference)", 0, [](MainWindow *, int) {}},
        {"object switch", 0.3, [](MainWindow *w, int n) { showObject(w, n % 2 ? 2 : 4); }},
        {"added record", 1.5,
         [](MainWindow *w, int n) {
             if (formSdi *form = w->browseForm(2))
                 editInModal(form->list->findChild<QToolButton *>(QStringLiteral("btn_Create")),
                             QStringLiteral("Added %1").arg(n));
         }},
        {"edited record", 0.3,
         [](MainWindow *w, int n) {
             if (formSdi *form = w->browseForm(2))
                 editInModal(form->detail->findChild<QToolButton *>(QStringLiteral("btn_Edit")),
                             n % 2 ? QStringLiteral("Client odd") : QStringLiteral("Client even"));
         }},
        {"filter", 0.3,
         [](MainWindow *w, int n) {
             formSdi *form = w->browseForm(2);
             if (auto *name = form ? qobject_cast<QLineEdit *>(form->filterArea->control(1)) : nullptr)
                 retype(name, n % 2 ? QStringLiteral("1") : QStringLiteral("2"));
         }},
        {"HTML fill", 0.3, fill("Card")},
        {"Word fill", 0.3, fill("Letter")},
        {"Excel fill", 0.3, fill("Sheet")},
        {"structure change", 2.0, structureChange},
    };
}

// The toolkit's word that this platform plugin lacks a window feature,
// once per dialog shown, says nothing here.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg || text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

}

// Without arguments (or with the operation count): builds the folder and
// runs each kind in a process of its own, so that what one kind freed never
// hides what the next one keeps. With "--kind K SEED COPY OPS": one kind.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchPlainNumbers();
    const QStringList args = QCoreApplication::arguments();
    const bool child = args.value(1) == QLatin1String("--kind") && args.size() == 6;

    QTemporaryDir dir;
    // The settings store and the welcome page's cache stay inside the run;
    // the site is a loopback port nobody listens on.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       child ? args.at(3) + QStringLiteral("-settings") : dir.filePath(QStringLiteral("seed-settings")));
    qputenv("VESK_SITE_URL", "http://127.0.0.1:9");
    PromoCache::store(QDate::currentDate().addDays(3), QStringLiteral("<p>news</p>"));
    int handedOver = 0, boxes = 0;
    UrlOpener::setHandler([&handedOver](const QUrl &) {
        ++handedOver;
        return true;
    });
    MessageSeam::setHandler([&boxes](const MessageSeam::Box &box) {
        if (++boxes <= 3)
            std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return box.defaultButton;
    });
    const QList<Kind> kinds = sessionKinds();

    if (child) {
        const Kind &kind = kinds.value(args.at(2).toInt());
        const Result r = runKind(args.at(3), args.at(4), kind, std::max(3, args.at(5).toInt()));
        UrlOpener::setHandler({});
        MessageSeam::setHandler({});
        std::printf("result %.0f %.0f %.0f %.0f %d %d %d %d\n", r.first.rssKb, r.last.rssKb, r.first.heapKb,
                    r.last.heapKb, r.first.widgets, r.last.widgets, handedOver, boxes);
        return 0;
    }

    int ops = benchCount(argc, argv, 3000);
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("VESK_SESSION_OPS", &ok);
    if (ok && fromEnv > 0 && argc < 2)
        ops = fromEnv;
    ops = std::max(ops, 3);
    // VESK_SESSION_SEED keeps the folder there, for one kind run by hand.
    const QString kept = qEnvironmentVariable("VESK_SESSION_SEED");
    const QString seed = kept.isEmpty() ? dir.filePath(QStringLiteral("seed")) : kept;
    buildFolder(seed);
    UrlOpener::setHandler({});
    MessageSeam::setHandler({});

    const int firstAt = std::max(1, ops / 3), span = std::max(1, ops - firstAt);
    std::printf("operations per kind: %d, each kind in a process of its own (figures at operation %d and %d)\n",
                ops, firstAt, ops);
    double worst = 0, reference = 0;
    QString worstName;
    for (int k = 0; k < kinds.size(); ++k) {
        const Kind &kind = kinds.at(k);
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--kind"), QString::number(k), seed, dir.filePath(QStringLiteral("run%1").arg(k)),
                   QString::number(ops)});
        run.waitForFinished(-1);
        const QList<QByteArray> f = run.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() != 9 || f.at(0) != "result") {
            std::printf("%-26s failed (exit %d)\n", kind.name, run.exitCode());
            worst = std::max(worst, 99.0);
            continue;
        }
        const double rss0 = f.at(1).toDouble(), rss1 = f.at(2).toDouble();
        const double heap0 = f.at(3).toDouble(), heap1 = f.at(4).toDouble();
        const double rssPerOp = (rss1 - rss0) / span, heapPerOp = (heap1 - heap0) / span;
        // RssAnon and the bytes in use agree but for the allocator's slack;
        // the larger is held against the bound.
        const double perOp = std::max(rssPerOp, heapPerOp);
        std::printf("%-26s RssAnon %7.0f -> %7.0f kB, %6.2f kB/op; in use %7.0f -> %7.0f kB, %6.2f kB/op; "
                    "widgets %d -> %d",
                    kind.name, rss0, rss1, rssPerOp, heap0, heap1, heapPerOp, f.at(5).toInt(), f.at(6).toInt());
        if (f.at(7).toInt() > 0)
            std::printf("; %d hand-overs", f.at(7).toInt());
        if (f.at(8).toInt() > 0)
            std::printf("; %d boxes", f.at(8).toInt());
        if (kind.bound <= 0) {
            reference = perOp;
        } else {
            std::printf(" (bound %.1f, reference %.2f)", kind.bound, reference);
            if (perOp / kind.bound > worst) {
                worst = perOp / kind.bound;
                worstName = QString::fromLatin1(kind.name);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("largest against its bound: %s\n", qPrintable(worstName));
    std::printf("ratio: %.2f\n", worst);
    return 0;
}
