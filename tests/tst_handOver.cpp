// What the program hands to the desktop (a filled document, a blank
// template, a page for the browser, an object's folder, the online help)
// and what the user learns when nothing opens it. The desktop's opener is a
// fake xdg-open on PATH that records its arguments and exits as told, or
// none at all, or the test seam refusing.
#include "DocxWord.h"
#include "HtmlPage.h"
#include "MainWindow.h"
#include "SiteAddress.h"
#include "TestEnv.h"
#include "Types.h"
#include "UrlOpener.h"
#include "XlsxExcelBackend.h"
#include "areaDetail.h"
#include "cmn.h"
#include "documentWindow.h"
#include "formHtmlView.h"
#include "formSdi.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QSqlQuery>

#include <csignal>
#include <functional>

namespace {

// How the hand-over goes: the seam refuses, the opener exits 3, the opener cannot start, no opener
// on PATH, the opener exits 0, or the opener keeps running.
enum Way { Refused, Fails, CannotStart, Missing, Opens, RunsOn };

// Object 3, "Client", with a Detail tab and one string field 1, "Name", which the templates'
// [Client.Name] refers to.
omObject client()
{
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    return o;
}

// Returns the absolute path of the single file matching pattern, or an empty string when there are
// none or several, which the caller's non-empty check then fails.
QString only(const QString &folder, const QString &pattern)
{
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files);
    return names.size() == 1 ? QDir(folder).absoluteFilePath(names.first()) : QString();
}

} // namespace

// Runs every hand-over site against every way the desktop can respond, and checks that an opener
// gets one argument unchanged whatever characters it holds.
class tst_handOver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void eachHandOver_data();
    void eachHandOver();
    void oneArgumentIntact_data();
    void oneArgumentIntact();

private:
    // The fake opener: records its arguments, then exits with code, or
    // keeps running (code < 0) until the test ends it.
    void fakeOpener(int code);
    // An opener whose interpreter is missing: it cannot start.
    void brokenOpener();
    QStringList openerArguments() const;
    qint64 openerPid() const;

    // The document window under test, started in init and stopped in cleanup.
    DocumentWindow d;
    QString originalPath;
    QString binDir;   // holds the fake xdg-open
    QString emptyDir; // a PATH without one
    // File where the fake opener writes each argument followed by a NUL.
    QString argLog;
    // File where a running fake opener writes its pid, so cleanup can end it.
    QString pidFile;
};

// Saves PATH so that cleanup can restore it after each test sets PATH to binDir or emptyDir only.
void tst_handOver::initTestCase()
{
    originalPath = qEnvironmentVariable("PATH");
    const QDir here = QDir::current();
    binDir = here.absoluteFilePath(QStringLiteral("bin"));
    emptyDir = here.absoluteFilePath(QStringLiteral("nobin"));
    argLog = here.absoluteFilePath(QStringLiteral("opener.args"));
    pidFile = here.absoluteFilePath(QStringLiteral("opener.pid"));
    QVERIFY(QDir().mkpath(binDir) && QDir().mkpath(emptyDir));
}

// Removes the logs from the last test so that a stale log cannot pass for this one, then starts
// the window and stores client record 1, "Ann".
void tst_handOver::init()
{
    QFile::remove(argLog);
    QFile::remove(pidFile);
    d.start(QStringLiteral("handover"));
    d.w->structurePage()->saveObj(client());
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Ann')"));
}

// PATH is restored first, so that no later step runs under a test's PATH.
void tst_handOver::cleanup()
{
    qputenv("PATH", originalPath.toLocal8Bit());
    // The opener left running is ended here, also after a failed test.
    if (UrlOpener::running() > 0 && QTest::qWaitFor([this] { return openerPid() > 0; }))
        ::kill(pid_t(openerPid()), SIGTERM);
    // Waits for every opener to end before stopping the window, and checks this only after
    // d.stop() so the window is stopped even when the wait fails.
    const bool ended = QTest::qWaitFor([] { return UrlOpener::running() == 0; });
    d.stop();
    QVERIFY(ended);
}

// The script prints each argument with printf '%s\0', so spaces, quotes or newlines in an argument
// cannot be confused with a separator.
void tst_handOver::fakeOpener(int code)
{
    QFile script(QDir(binDir).filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray body = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + argLog.toLocal8Bit() + "'\n";
    if (code < 0)
        body += "echo $$ > '" + pidFile.toLocal8Bit() + "'\nexec /bin/sleep 60\n";
    else
        body += "exit " + QByteArray::number(code) + "\n";
    script.write(body);
    script.close();
    // The owner-only execute bit is needed for PATH lookup to run the script.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // PATH holds only binDir, so this script is the only xdg-open that can be found.
    qputenv("PATH", binDir.toLocal8Bit());
}

void tst_handOver::brokenOpener()
{
    QFile script(QDir(binDir).filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The shebang names an interpreter that is absent, so the file is found on PATH but cannot
    // start.
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", binDir.toLocal8Bit());
}

// Returns "(not run)" when the log is missing, so a comparison with the expected target fails
// visibly.
QStringList tst_handOver::openerArguments() const
{
    QFile log(argLog);
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("(not run)")};
    QStringList out;
    for (const QByteArray &a : log.readAll().split('\0'))
        out << QString::fromLocal8Bit(a);
    // Splitting on NUL leaves an empty last item after the final separator, which is dropped here.
    out.removeLast(); // after the last NUL
    return out;
}

// 0 means no pid has been written yet; cleanup and the RunsOn branch wait for a positive value.
qint64 tst_handOver::openerPid() const
{
    QFile file(pidFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// Eight sites times six ways gives 48 rows, each named "site, way".
void tst_handOver::eachHandOver_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("way");
    const QList<QPair<const char *, Way>> ways = {{"refused", Refused},
                                                  {"opener exits 3", Fails},
                                                  {"opener cannot start", CannotStart},
                                                  {"no opener", Missing},
                                                  {"opener exits 0", Opens},
                                                  {"opener runs on", RunsOn}};
    for (const char *site :
         {"Word fill", "Excel fill", "blank Word", "blank Excel", "page to browser", "viewer to browser", "folder",
          "online help"})
        for (const auto &[name, way] : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(site), QLatin1String(name))))
                << QString::fromLatin1(site) << int(way);
}

void tst_handOver::eachHandOver()
{
    QFETCH(QString, site);
    QFETCH(int, way);

    // The Client folder holds the templates and the page, and it is the folder that the folder
    // site hands over.
    QDir().mkpath(QStringLiteral("Client"));
    if (site == QLatin1String("Word fill")) {
        // A template written by the program's own word processor.
        DocxWord word;
        QVERIFY(word.create() && word.addDocument() && word.activeDocument() && word.range());
        word.insertAfter(QStringLiteral("Dear [Client.Name],"));
        QVERIFY(word.saveAsFormat(QStringLiteral("Client/Letter.docx"), 12));
    } else if (site == QLatin1String("Excel fill")) {
        // A template written by the program's own spreadsheet.
        XlsxExcelBackend excel;
        const auto app = excel.createApplication();
        const auto book = excel.add(excel.workbooks(app));
        const auto cell = excel.cell(excel.activeSheet(app), 1, 1);
        QVERIFY(book && cell);
        excel.setValue(cell, QStringLiteral("Dear [Client.Name],"));
        QVERIFY(excel.saveAs(book, QDir::current().absoluteFilePath(QStringLiteral("Client/Sheet.xlsx"))));
    } else if (site.endsWith(QLatin1String("to browser"))) {
        QFile page(QStringLiteral("Client/Page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Dear [Client.Name]</body></html>");
        page.close();
        // With htmlViewer on, the page opens first in the program's viewer, and the browser is
        // reached through its button.
        d.w->settings().htmlViewer = site == QLatin1String("viewer to browser");
    }
    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);

    QList<QUrl> handed;
    // The handler records each URL and returns false, so the hand-over counts as refused without
    // starting any process.
    if (way == Refused)
        UrlOpener::setHandler([&handed](const QUrl &url) {
            handed << url;
            return false;
        });
    else
        UrlOpener::setHandler({});
    if (way == Missing)
        qputenv("PATH", emptyDir.toLocal8Bit());
    else if (way == CannotStart)
        brokenOpener();
    else if (way != Refused)
        fakeOpener(way == Fails ? 3 : way == Opens ? 0 : -1);
    // Cleared after setup, so only a box from the hand-over itself is counted.
    TestEnv::clearBoxes();

    QString target;
    QObject *viewerShown = nullptr;
    sdiObjects *structure = d.w->structurePage();
    if (site == QLatin1String("Word fill")) {
        QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Letter"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The filled document is written under .doc, and it must be the only .docx there.
        target = only(QStringLiteral(".doc"), QStringLiteral("*.docx"));
    } else if (site == QLatin1String("Excel fill")) {
        QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Sheet"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        target = only(QStringLiteral(".doc"), QStringLiteral("*.xlsx"));
    } else if (site == QLatin1String("blank Word") || site == QLatin1String("blank Excel")) {
        // Selects object 3, the client, so the blank documents are made for it.
        structure->selectedObjectId = 3;
        const bool isWord = site == QLatin1String("blank Word");
        target = QDir::current().absoluteFilePath(isWord ? QStringLiteral("Client/Blank.docx")
                                                         : QStringLiteral("Client/Blank.xlsx"));
        if (isWord)
            structure->createWord(target);
        else
            structure->createExcel(target);
        QVERIFY(QFile::exists(target));
    } else if (site.endsWith(QLatin1String("to browser"))) {
        QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Page"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        if (d.w->settings().htmlViewer) {
            formHtmlView *viewer = nullptr;
            // The last visible viewer among the top-level windows is taken.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *v = qobject_cast<formHtmlView *>(top); v && v->isVisible())
                    viewer = v;
            QVERIFY(viewer);
            viewerShown = viewer;
            QTest::mouseClick(viewer->findChild<QAbstractButton *>(QStringLiteral("btn_Browser")), Qt::LeftButton);
            viewer->close();
        }
        // The page handed to the browser is the file in Client that HtmlPage accepts as a page
        // name, not the template.
        for (const QString &name : QDir(QStringLiteral("Client")).entryList(QDir::Files | QDir::Hidden))
            if (HtmlPage::isPageName(name))
                target = QDir(QStringLiteral("Client")).absoluteFilePath(name);
    } else if (site == QLatin1String("folder")) {
        form->detail->findChild<QToolButton *>(QStringLiteral("btn_Folder"))->click();
        target = QDir::current().absoluteFilePath(QStringLiteral("Client"));
    } else {
        QAction *help = d.w->findChild<QAction *>(QStringLiteral("actionHelp"));
        QVERIFY(help);
        help->trigger();
        // Help opens this page under siteUrl(), not a local file.
        target = siteUrl() + QStringLiteral("/index/0-12");
    }
    QVERIFY2(!target.isEmpty(), "nothing was written to hand over");

    // A running opener reports nothing, so only its pid and the count of running openers are
    // checked.
    if (way == RunsOn) {
        // Still running: nothing to tell, and it is left running.
        QTRY_VERIFY(openerPid() > 0);
        // Waits so that an opener ended early would show as running() dropping to 0.
        QTest::qWait(200);
        QCOMPARE(UrlOpener::running(), 1);
    } else {
        QTRY_COMPARE(UrlOpener::running(), 0);
    }
    if (way == Refused)
        QCOMPARE(handed.size(), 1);
    // In these ways the opener ran, so it must have got exactly one argument: the target.
    if (way == Fails || way == Opens || way == RunsOn)
        QCOMPARE(openerArguments(), QStringList{target});

    if (way == Opens || way == RunsOn) {
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(TestEnv::boxes().value(0).text));
        return;
    }
    // Exactly one box: after it appears, the short wait makes sure that no second box follows.
    QTRY_COMPARE(TestEnv::boxes().size(), 1);
    QTest::qWait(50);
    QCOMPARE(TestEnv::boxes().size(), 1);
    const MessageSeam::Box box = TestEnv::boxes().first();
    QCOMPARE(box.kind, MessageSeam::Critical);
    // Every failing way, including a refusal, tells the user the same critical message with the
    // target.
    QCOMPARE(box.text, QStringLiteral("No program was found to open %1.").arg(target));
    // Over the viewer while it shows, so it stays in front; a late answer,
    // after the viewer closed, over the main window.
    if (viewerShown && (way == Refused || way == Missing || way == Fails))
        QCOMPARE(box.parent, way == Fails ? static_cast<QObject *>(d.w.get()) : viewerShown);
}

void tst_handOver::oneArgumentIntact_data()
{
    // A given starting with "url:" is opened as a URL after that prefix, otherwise as a file path.
    QTest::addColumn<QString>("given"); // a path, or a URL with a scheme
    QTest::addColumn<QString>("arrives"); // HERE: the test's folder
    // The leading "-" and "#" must reach the opener inside one argument and not be taken as an
    // option or a fragment.
    QTest::newRow("spaces, # and a leading -")
        << QStringLiteral("HERE/a folder/-x #1 y.docx") << QStringLiteral("HERE/a folder/-x #1 y.docx");
    // A relative path arrives made absolute against the test's folder.
    QTest::newRow("relative, leading -") << QStringLiteral("-n #2.xlsx") << QStringLiteral("HERE/-n #2.xlsx");
    QTest::newRow("quotes, $ and ;") << QStringLiteral("HERE/it's \"$HOME\"; `x`.html")
                                     << QStringLiteral("HERE/it's \"$HOME\"; `x`.html");
    QTest::newRow("Cyrillic") << QStringLiteral("HERE/Лист №1.docx") << QStringLiteral("HERE/Лист №1.docx");
    // The URL arrives with the space and the quotes percent-encoded and the rest as given.
    QTest::newRow("a web address") << QStringLiteral("url:http://127.0.0.1:9/a b?q=1&r=\"2\"#part")
                                   << QStringLiteral("http://127.0.0.1:9/a%20b?q=1&r=%222%22#part");
}

void tst_handOver::oneArgumentIntact()
{
    QFETCH(QString, given);
    QFETCH(QString, arrives);
    const QString here = QDir::current().absolutePath();
    // HERE is replaced in both columns so that the expected text matches the absolute path that
    // the opener receives.
    given.replace(QLatin1String("HERE"), here);
    arrives.replace(QLatin1String("HERE"), here);
    UrlOpener::setHandler({});
    fakeOpener(0);
    QDir().mkpath(QStringLiteral("a folder"));
    int failures = 0;
    // Counts calls of the failure callback; an opener that exits 0 must not call it.
    const UrlOpener::Failed failed = [&failures](const QString &) { ++failures; };
    if (given.startsWith(QLatin1String("url:")))
        QVERIFY(UrlOpener::open(QUrl(given.mid(4)), failed));
    else
        QVERIFY(UrlOpener::openFile(given, failed));
    // Waits until the opener has exited, so that its log is complete before it is read.
    QTRY_COMPARE(UrlOpener::running(), 0);
    QCOMPARE(openerArguments(), QStringList{arrives});
    QCOMPARE(failures, 0);
}

VESK_TEST_MAIN(tst_handOver)
#include "tst_handOver.moc"
