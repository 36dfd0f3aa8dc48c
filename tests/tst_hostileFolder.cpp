#include "MainWindow.h"
#include "ModalDriver.h"
#include "TestEnv.h"
#include "Translator.h"
#include "browseActions.h"
#include "browseFormTexts.h"
#include "FileDialogSeam.h"
#include "FirstPaintProbe.h"
#include "MessageBoxes.h"
#include "areaList.h"
#include "formHtmlView.h"
#include "formModal.h"
#include "formSdi.h"
#include "omObject.h"
#include "cmn.h"
#include "personActions.h"
#include "quietMainWindow.h"
#include "sdiConstants.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QSettings>
#include <QSqlDatabase>
#include <QProcess>
#include <QSqlQuery>
#include <QTableWidget>

#include <csignal>
#include <cstdlib>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace personActions;

namespace {

// Root writes through any file mode; these suites may run as root. While
// one of these lives, the test thread has no right to override file modes,
// so a read-only file or folder refuses as it does for a user.
class WithoutOverride
{
public:
    WithoutOverride()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        syscall(SYS_capset, &m_header, lowered);
    }
    ~WithoutOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

// The disk refuses to let any file of this process grow beyond limit bytes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit small = m_before;
        small.rlim_cur = limit;
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before;
};

omObject clientObject(int id, const QString &name)
{
    omObject o(id, name, 2);
    o.detailTabs.insert(0, "Detail");
    o.fields << omFieldPtr(createField(ftString, 1, "Name", true, 0));
    return o;
}

QStringList boxTexts()
{
    QStringList out;
    for (const MessageSeam::Box &b : TestEnv::boxes())
        out << b.title + ": " + b.text;
    return out;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

const QString kChangedElsewhere =
    "The structure was changed by another copy of the program. Restart the program to see the changes.";

// What the folder holds after a run: objects, constants and clients, read by
// a fresh window of the program.
struct Stored {
    QStringList objects, constants, clients;
};

// The process, started again by the test, acting as a second copy of the
// program in the same folder (see secondCopy).
class SecondCopy
{
public:
    explicit SecondCopy(const QString &action)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_SECOND_COPY", action);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::currentPath());
        process.start(QCoreApplication::applicationFilePath(), {"secondCopy"});
    }
    ~SecondCopy()
    {
        process.closeWriteChannel();
        process.waitForFinished(30000);
    }
    // Until the copy says `ready` (see sayAndWait); its test log comes first
    // on the same channel.
    bool waitUntil(const QByteArray &ready)
    {
        QByteArray said;
        while (!said.contains(ready + '\n') && process.waitForReadyRead(30000))
            said += process.readAllStandardOutput();
        return said.contains(ready + '\n');
    }
    bool finishedWell()
    {
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    QProcess process;
};

class tst_hostileFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readOnlyFolderAtFirstStart();
    void readOnlyDatabaseFile();
    void writesRefused_data();
    void writesRefused();
    void notADatabase_data();
    void notADatabase();
    void damagedStructure_data();
    void damagedStructure();
    void settingsNonsense_data();
    void settingsNonsense();
    void damagedLanguageTable_data();
    void damagedLanguageTable();
    void settingsWriteRefused();
    void secondCopyChangedStructure_data();
    void secondCopyChangedStructure();
    void secondCopyHoldsTheDatabase();
    void crashedCopyLeavesTheFolderFree();
    void earlierVersionsLockTakenOver();
    void unreadableEarlierLock_data();
    void unreadableEarlierLock();
    void threeCopiesOnOneFolder();
    void lockOfAnotherComputer_data();
    void lockOfAnotherComputer();
    void noticeAfterFirstPaint();
    void quitBeforeTheLock_data();
    void quitBeforeTheLock();
    void staleCopyRefusesRecordWork_data();
    void staleCopyRefusesRecordWork();
    void secondCopy();

private:
    void makeClientDatabase();
    Stored stored();
    QuietPromo promo;
};

static bool helperMode()
{
    return qEnvironmentVariableIsSet("VESK_SECOND_COPY");
}

void tst_hostileFolder::init()
{
    if (!helperMode())
        enterCaseFolder();
    TestEnv::clearBoxes();
}

void tst_hostileFolder::cleanup()
{
    if (helperMode())
        return;
    QFile::setPermissions(".", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    windowFixture::leaveFolder();
}

// A folder with Client (one field Name), two clients and one constant.
void tst_hostileFolder::makeClientDatabase()
{
    auto w = windowFixture::startWindow();
    w->structurePage()->saveObj(clientObject(1, "Client"));
    w->constants()->insert("VAT", "20");
    w->structurePage()->saveStructure(true);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("INSERT INTO t1 (f1) VALUES ('Ann'), ('Bob')"));
    w->close();
    QVERIFY(TestEnv::boxes().isEmpty());
}

Stored tst_hostileFolder::stored()
{
    Stored out;
    auto w = windowFixture::startWindow();
    for (QToolButton *b : windowFixture::objectButtons(w.get()))
        out.objects << b->text();
    QStringList names = w->constants()->keys();
    std::sort(names.begin(), names.end());
    for (const QString &n : names)
        out.constants << n + '=' + w->constants()->value(n);
    QSqlQuery q(*w->database());
    q.exec("SELECT f1 FROM t1 ORDER BY f0");
    while (q.next())
        out.clients << q.value(0).toString();
    w->close();
    return out;
}

// Saves one record through the browse form's editor, as a person would;
// true when the editor closed as saved. An editor left open is cancelled.
static bool saveClientThroughEditor(MainWindow *w, const QString &name)
{
    QTest::mouseClick(windowFixture::objectButtons(w).value(0), Qt::LeftButton);
    auto *form = w->findChild<formSdi *>("formSdi_1");
    bool closed = false;
    ModalDriver driver;
    driver.steps = {[&](formModal *e) {
        auto *edit = e->findChild<QLineEdit *>("edit_0");
        QTest::mouseClick(edit, Qt::LeftButton);
        retype(edit, name);
        QTest::mouseClick(e->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
        closed = !e->isVisible();
        if (!closed)
            e->reject();
    }};
    driver.start();
    QTest::mouseClick(form->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
    // A dialog left open counts as not closed.
    if (!QTest::qWaitFor([&] { return driver.steps.isEmpty() && !QApplication::activeModalWidget(); }, 30000))
        closed = false;
    driver.stop();
    return closed;
}

// Adds a constant through the constants page and its dialog.
static void addConstant(MainWindow *w, const QString &name, const QString &value)
{
    windowFixture::menuAction(w, "Constants")->trigger();
    auto *page = w->findChild<sdiConstants *>("sdiConstants");
    clickIntoModal(page->findChild<QToolButton *>("btn_Create"), "modalConst", [&](QWidget *d) {
        QTest::keyClicks(child<QLineEdit>(d, "editName"), name);
        QTest::keyClicks(child<QLineEdit>(d, "editValue"), value);
        QTest::mouseClick(child<QPushButton>(d, "ctrl_Save"), Qt::LeftButton);
    });
}

static bool allCriticalErrors()
{
    for (const MessageSeam::Box &b : TestEnv::boxes())
        if (b.kind != MessageSeam::Critical)
            return false;
    return !TestEnv::boxes().isEmpty();
}

void tst_hostileFolder::readOnlyFolderAtFirstStart()
{
    QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner);
    WithoutOverride user;
    auto w = windowFixture::startWindow();
    // Told at once, and the window is there to use.
    QVERIFY(w->isVisible());
    QCOMPARE(TestEnv::boxes().value(0).text, QString("Cannot load file Vesk.dat"));
    QVERIFY2(allCriticalErrors(), qPrintable(boxTexts().join('\n')));
    for (const MessageSeam::Box &b : TestEnv::boxes().mid(1))
        QVERIFY2(b.text.startsWith("Cannot open database: "), qPrintable(b.text));
    QVERIFY(w->findChild<QWidget *>("sdiPromo")->isVisible());
    QVERIFY(!QFile::exists("Vesk.dat"));

    // A new object cannot be kept: said, and not shown as made.
    TestEnv::clearBoxes();
    windowFixture::menuAction(w.get(), "Structure")->trigger();
    w->structurePage()->saveObj(clientObject(1, "Client"));
    QCOMPARE(boxTexts().value(0).left(34), QString("Error: Cannot open database: "));
    QVERIFY(windowFixture::objectButtons(w.get()).isEmpty());
    QVERIFY(w->structurePage()->objects.isEmpty());
    w->close();
    QVERIFY(!QFile::exists("Vesk.dat"));
}

void tst_hostileFolder::readOnlyDatabaseFile()
{
    makeClientDatabase();
    const QByteArray before = fileBytes("Vesk.dat");
    QFile::setPermissions("Vesk.dat", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        WithoutOverride user;
        auto w = windowFixture::startWindow();
        QCOMPARE(TestEnv::boxes().value(0).text, QString("Cannot load file Vesk.dat"));
        QVERIFY(allCriticalErrors());
        TestEnv::clearBoxes();
        w->structurePage()->saveObj(clientObject(2, "Order"));
        QVERIFY(allCriticalErrors());
        QVERIFY(windowFixture::objectButtons(w.get()).isEmpty());
        w->close();
    }
    QCOMPARE(fileBytes("Vesk.dat"), before);
    QFile::setPermissions("Vesk.dat", QFile::ReadOwner | QFile::WriteOwner);
}

void tst_hostileFolder::writesRefused_data()
{
    QTest::addColumn<bool>("sizeLimit"); // else the folder is read-only
    QTest::newRow("folder read-only") << false;
    QTest::newRow("disk refuses to grow files") << true;
}

// The database opens and shows its records, but nothing can be written:
// every attempt is reported, none looks like it succeeded, nothing is
// written in part.
void tst_hostileFolder::writesRefused()
{
    QFETCH(bool, sizeLimit);
    makeClientDatabase();
    if (!sizeLimit)
        QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner);
    {
        WithoutOverride user;
        auto w = windowFixture::startWindow();
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
        std::unique_ptr<FileSizeLimit> limit(sizeLimit ? new FileSizeLimit(100) : nullptr);

        QVERIFY(!saveClientThroughEditor(w.get(), "Cid"));
        QVERIFY2(allCriticalErrors(), qPrintable(boxTexts().join('\n')));
        QCOMPARE(shownRows(w->findChild<formSdi *>("formSdi_1")).size(), 2);

        TestEnv::clearBoxes();
        w->structurePage()->saveObj(clientObject(2, "Order"));
        QVERIFY(allCriticalErrors());
        QCOMPARE(windowFixture::objectButtons(w.get()).size(), 1);
        QCOMPARE(w->structurePage()->objects.size(), 1);

        TestEnv::clearBoxes();
        addConstant(w.get(), "Firm", "Acme");
        QVERIFY(allCriticalErrors());
        QCOMPARE(TestEnv::boxes().last().text, QString("Failed to save the structure"));
        limit.reset();
        w->close();
    }
    QFile::setPermissions(".", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TestEnv::clearBoxes();
    const Stored after = stored();
    QCOMPARE(after.objects, QStringList{"Client"});
    QCOMPARE(after.constants, QStringList{"VAT=20"});
    QCOMPARE(after.clients, (QStringList{"Ann", "Bob"}));
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_hostileFolder::notADatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("usable");
    QTest::newRow("text file") << QByteArray("Dear diary,\nthis is not a database.\n") << false;
    QTest::newRow("zero bytes") << QByteArray() << true;
    QTest::newRow("only the header") << QByteArray("SQLite format 3\0\x10\0\x01\x01\0\x40\x20\x20", 24) << false;
    QTest::newRow("truncated copy") << QByteArray("truncated") << false;
}

// A Vesk.dat that holds no database is never written over: the user is
// told, and the file keeps every byte. An empty one is a new database.
void tst_hostileFolder::notADatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, usable);
    if (content == "truncated") {
        makeClientDatabase();
        content = fileBytes("Vesk.dat").left(5000);
        TestEnv::clearBoxes();
    }
    {
        QFile f("Vesk.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto w = windowFixture::startWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(TestEnv::boxes().isEmpty(), usable);
    TestEnv::clearBoxes();
    w->structurePage()->saveObj(clientObject(1, "Client"));
    QCOMPARE(TestEnv::boxes().isEmpty(), usable);
    QCOMPARE(windowFixture::objectButtons(w.get()).size(), usable ? 1 : 0);
    w->close();
    w.reset();
    if (!usable)
        QCOMPARE(fileBytes("Vesk.dat"), content);
}

void tst_hostileFolder::damagedStructure_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("objects");
    QTest::newRow("cut short") << QString("<?xml version=\"1.0\"?><DB><OO nid=\"3\"><O id=\"1\" n=\"Client\" s=\"1\" "
                                          "ieb=\"0\" ldr=\"1:1\" lp=\"1\" t_d=\"0:Detail\"><FF nid=\"2\"><F id=\"1\" "
                                          "t=\"1\" tab=\"0\" n=\"Name\" l=\"1\"/></FF></O><O id=\"2\" n=\"Ord")
                               << QStringList{"Client"};
    QTest::newRow("foreign document") << QString("<html><body><p>Hello</p></body></html>") << QStringList();
    QTest::newRow("plain text") << QString("hello & goodbye") << QStringList();
}

// The window tells the user, keeps the stored text in struct_backup, shows
// what could be read, and goes on saving without losing the copy.
void tst_hostileFolder::damagedStructure()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, objects);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName("Vesk.dat");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE struct (xml TEXT)"));
        q.prepare("INSERT INTO struct (xml) VALUES (?)");
        q.addBindValue(xml);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    auto w = windowFixture::startWindow();
    QCOMPARE(boxTexts(), QStringList{"Error: The stored structure could not be read completely. A copy of it is kept "
                                     "in the database (table struct_backup)."});
    QStringList shown;
    for (QToolButton *b : windowFixture::objectButtons(w.get()))
        shown << b->text();
    QCOMPARE(shown, objects);
    TestEnv::clearBoxes();
    w->structurePage()->saveObj(clientObject(5, "Invoice"));
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    QCOMPARE(windowFixture::objectButtons(w.get()).size(), objects.size() + 1);
    QSqlQuery q(*w->database());
    QVERIFY(q.exec("SELECT xml FROM struct_backup"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), xml);
    QVERIFY(!q.next());
    w->close();
}

void tst_hostileFolder::settingsNonsense_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("negative font size") << "Design/FontSize" << QVariant(-5);
    QTest::newRow("huge font size") << "Design/FontSize" << QVariant(100000);
    QTest::newRow("unknown language") << "Design/Language" << QVariant("Klingon");
    QTest::newRow("language as a path") << "Design/Language" << QVariant("../../../etc/passwd");
    QTest::newRow("huge icon size") << "Design/ToolIconSize" << QVariant(100000);
    QTest::newRow("negative icon size") << "Design/ToolIconSize" << QVariant(-40);
    QTest::newRow("icon size not a number") << "Design/ToolIconSize" << QVariant("big");
    QTest::newRow("unknown encoding") << "Design/ExportEncoding" << QVariant("no-such-codec");
    QTest::newRow("geometry of other bytes") << "MW/Geometry" << QVariant(QByteArray("\x01\x02\x03garbage"));
    QTest::newRow("geometry cut short")
        << "MW/Geometry" << QVariant(QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00garbage", 16));
    QTest::newRow("state of other bytes") << "MW/WState" << QVariant(QByteArray(300, '\xff'));
}

// Whatever Vesk.ini holds, the window starts, in English, with object
// buttons a screen can show.
void tst_hostileFolder::settingsNonsense()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        QSettings ini("Vesk.ini", QSettings::IniFormat);
        ini.setValue(key, value);
    }
    auto w = windowFixture::startWindow();
    w->structurePage()->saveObj(clientObject(1, "Client"));
    QVERIFY(w->isVisible());
    QVERIFY(TestEnv::boxes().isEmpty());
    QVERIFY(windowFixture::menuAction(w.get(), "Structure"));
    QToolButton *button = windowFixture::objectButtons(w.get()).value(0);
    QVERIFY(button);
    QVERIFY2(button->iconSize().width() >= 0 && button->iconSize().width() <= 256,
             qPrintable(QString::number(button->iconSize().width())));
    QVERIFY(button->sizeHint().width() < 2000);
    QVERIFY(w->width() > 0 && w->height() > 0);
    QVERIFY(!w->grab().isNull());
    w->close();
}

void tst_hostileFolder::damagedLanguageTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe|\x00\r\n\x80\x81|\xc3\x28\r\n", 14);
    QTest::newRow("no separators") << QByteArray(100000, 'x');
    QTest::newRow("too many separators") << QByteArray("Error|Fehler|Erreur\r\nList|Liste\r\n");
    QTest::newRow("cut in a character") << QByteArray("Error|\xd0\x9e\xd1");
}

// A table that is damaged gives the English key where it has no entry.
void tst_hostileFolder::damagedLanguageTable()
{
    QFETCH(QByteArray, table);
    Translator t;
    t.loadFromData(table);
    QCOMPARE(t.translate("Cancel"), QString("Cancel"));
    if (table.startsWith("Error|Fehler|"))
        QCOMPARE(t.translate("List"), QString("Liste"));
    QVERIFY(!t.translate("Error").isEmpty());
}

// At shutdown the window's place is written to Vesk.ini; a disk that
// refuses must not leave the file cut short.
void tst_hostileFolder::settingsWriteRefused()
{
    {
        QSettings ini("Vesk.ini", QSettings::IniFormat);
        ini.setValue("Design/Language", "German");
        ini.setValue("Design/FontSize", 11);
    }
    const QByteArray before = fileBytes("Vesk.ini");
    auto w = windowFixture::startWindow();
    {
        FileSizeLimit limit(10);
        w->close();
    }
    QCOMPARE(fileBytes("Vesk.ini"), before);
    QCOMPARE(QSettings("Vesk.ini", QSettings::IniFormat).value("Design/Language").toString(), QString("German"));
}

void tst_hostileFolder::secondCopyChangedStructure_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("new object") << "new";
    QTest::newRow("edited object") << "edit";
    QTest::newRow("deleted object") << "delete";
    QTest::newRow("new constant") << "constant";
}

// Two copies started in one folder: the second adds Order while the first
// still shows the structure it read at its start. The first must not write
// its stale structure over Order, nor take Order's table for an object of
// its own; it says why and changes nothing.
void tst_hostileFolder::secondCopyChangedStructure()
{
    QFETCH(QString, change);
    makeClientDatabase();
    auto w = windowFixture::startWindow();
    {
        SecondCopy other("addOrder");
        QVERIFY2(other.finishedWell(), other.process.readAllStandardError().right(2000).constData());
    }
    QVERIFY(TestEnv::boxes().isEmpty());
    sdiObjects *page = w->structurePage();
    if (change == "new") {
        page->saveObj(clientObject(page->nextObjectId, "Invoice"));
    } else if (change == "edit") {
        omObject edited = clientObject(1, "Customer");
        page->saveEditedObj(edited);
    } else if (change == "delete") {
        windowFixture::menuAction(w.get(), "Structure")->trigger();
        TestEnv::answerNext(0);
        QTest::mouseClick(page->findChild<QToolButton *>("btn_Del"), Qt::LeftButton);
        TestEnv::boxes().removeFirst(); // the question
    } else {
        addConstant(w.get(), "Firm", "Acme");
    }
    QCOMPARE(boxTexts(), (QStringList{"Error: " + kChangedElsewhere, "Error: Failed to save the structure"}));
    w->close();
    w.reset();
    TestEnv::clearBoxes();
    const Stored after = stored();
    QCOMPARE(after.objects, (QStringList{"Client", "Order"}));
    QCOMPARE(after.constants, QStringList{"VAT=20"});
    QCOMPARE(after.clients, (QStringList{"Ann", "Bob"}));
    // Order's table is still its own.
    auto again = windowFixture::startWindow();
    QCOMPARE(windowFixture::tableColumns(again.get(), 2), (QStringList{"f0", "f1"}));
    QSqlQuery q(*again->database());
    QVERIFY(q.exec("SELECT f1 FROM t2"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("first order"));
    again->close();
}

// The other copy is in the middle of a long write: a save waits for it
// (the driver's five seconds), then says that the database is in use and
// that nothing was saved; once the other copy is done, the same save goes
// through.
void tst_hostileFolder::secondCopyHoldsTheDatabase()
{
    makeClientDatabase();
    auto w = windowFixture::startWindow();
    SecondCopy other("holdLock");
    QVERIFY(other.waitUntil("locked"));
    QVERIFY(!saveClientThroughEditor(w.get(), "Cid"));
    QVERIFY2(allCriticalErrors(), qPrintable(boxTexts().join('\n')));
    QCOMPARE(boxTexts(), QStringList{"Error: The database is in use by another copy of the program or by another "
                                     "program, and nothing was saved. The editor keeps what you typed: save again "
                                     "once the other program is done."});
    QCOMPARE(shownRows(w->findChild<formSdi *>("formSdi_1")).size(), 2);
    QVERIFY(other.finishedWell());
    TestEnv::clearBoxes();
    QVERIFY(saveClientThroughEditor(w.get(), "Cid"));
    QVERIFY(TestEnv::boxes().isEmpty());
    QCOMPARE(shownRows(w->findChild<formSdi *>("formSdi_1")).size(), 3);
    w->close();
}

// A copy that crashed leaves its lock file behind; the next start takes the
// folder over without a word, and a copy started beside it is told.
void tst_hostileFolder::crashedCopyLeavesTheFolderFree()
{
    makeClientDatabase();
    {
        SecondCopy crashed("crash");
        QVERIFY2(crashed.finishedWell(), crashed.process.readAllStandardError().right(2000).constData());
    }
    QVERIFY(QFile::exists(".Vesk.lock"));
    auto w = windowFixture::startWindow();
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    // The crashed copy's lock is gone; this copy's own stands alone.
    const QStringList locks = QDir(".Vesk.lock").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(locks.size(), 1);
    QCOMPARE(fileBytes(".Vesk.lock/" + locks.first()).split('\n').first(),
             QByteArray::number(QCoreApplication::applicationPid()));
    {
        SecondCopy other("addOrder"); // checks that it is told
        QVERIFY2(other.finishedWell(), other.process.readAllStandardError().right(2000).constData());
    }
    w->close();
    w.reset();
    QVERIFY(!QFile::exists(".Vesk.lock"));
}

// The one lock file that an earlier version of the program left when it
// crashed: its process gone, it is taken over without a word, and the
// folder of locks stands in its place.
void tst_hostileFolder::earlierVersionsLockTakenOver()
{
    makeClientDatabase();
    QProcess gone;
    gone.start("true", QStringList());
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(".Vesk.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nvesk\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    auto w = windowFixture::startWindow();
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    QVERIFY(QFileInfo(".Vesk.lock").isDir());
    {
        SecondCopy other("told");
        QVERIFY2(other.finishedWell(), other.process.readAllStandardError().right(2000).constData());
    }
    w->close();
    w.reset();
    QVERIFY(!QFileInfo::exists(".Vesk.lock"));
}

// What a copy is told at its start while another copy on this computer has
// the folder open.
static QStringList toldOpenHere()
{
    return {"Information: The folder " + QDir::toNativeSeparators(QDir::currentPath())
            + " is already open in another copy of the program."};
}

// The lock files in the folder's lock folder.
static QStringList lockFiles()
{
    return QDir(".Vesk.lock").entryList(QDir::Files | QDir::Hidden);
}

void tst_hostileFolder::unreadableEarlierLock_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("empty, an hour old") << QByteArray() << 3600 << true;
    QTest::newRow("garbage, two minutes old") << QByteArray("\x01\xff garbage\n\n") << 120 << true;
    QTest::newRow("larger than a lock, an hour old") << QByteArray(100000, 'x') << 3600 << true;
    QTest::newRow("stamped a day ahead") << QByteArray("?") << -86400 << true;
    QTest::newRow("empty, just written") << QByteArray() << 0 << false;
    QTest::newRow("garbage, half a minute old") << QByteArray("not a lock") << 30 << false;
}

// The one lock file of an earlier version that no copy wrote whole (one
// that ended while it wrote it): once it has stood a while it is taken
// over, and the folder of locks stands in its place; a newer one may be a
// starting copy's, and the copy is told.
void tst_hostileFolder::unreadableEarlierLock()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, ageSeconds);
    QFETCH(bool, takenOver);
    makeClientDatabase();
    QFile lock(".Vesk.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(bytes);
    QVERIFY(lock.flush()); // before the time is set, which a later write would move
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    lock.close();
    auto w = windowFixture::startWindow();
    QVERIFY(w->folderLockTaken());
    if (!takenOver) {
        QCOMPARE(boxTexts(), toldOpenHere());
        QCOMPARE(fileBytes(".Vesk.lock"), bytes);
        w->close();
        return;
    }
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    QVERIFY(QFileInfo(".Vesk.lock").isDir());
    QCOMPARE(lockFiles().size(), 1);
    {
        SecondCopy other("told");
        QVERIFY2(other.finishedWell(), other.process.readAllStandardOutput().right(2000).constData());
    }
    w->close();
    w.reset();
    QVERIFY(!QFileInfo::exists(".Vesk.lock"));
}

// A, then B, on one folder; A closes, then C starts: B and C are each told
// that another copy has the folder open, whichever copy started first.
void tst_hostileFolder::threeCopiesOnOneFolder()
{
    makeClientDatabase();
    auto a = windowFixture::startWindow();
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    SecondCopy b("holdFolder"); // checks that it is told
    QVERIFY(b.waitUntil("open"));
    a->close();
    a.reset();
    QVERIFY(QFileInfo(".Vesk.lock").isDir()); // B's lock stays
    {
        SecondCopy c("told");
        QVERIFY2(c.finishedWell(), c.process.readAllStandardError().right(2000).constData());
    }
    QVERIFY2(b.finishedWell(), b.process.readAllStandardError().right(2000).constData());
    // The last copy to close takes the lock folder with it.
    QVERIFY(!QFileInfo::exists(".Vesk.lock"));
    auto d = windowFixture::startWindow();
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    d->close();
}

void tst_hostileFolder::lockOfAnotherComputer_data()
{
    QTest::addColumn<QString>("lockFile");
    QTest::newRow("a copy's lock") << ".Vesk.lock/faraway-pc.4242";
    QTest::newRow("the lock of an earlier version") << ".Vesk.lock";
}

// A shared folder that a copy on another computer has open: its lock,
// whose process cannot be seen from here, is never taken over, and the
// notice names that computer and the lock file.
void tst_hostileFolder::lockOfAnotherComputer()
{
    QFETCH(QString, lockFile);
    makeClientDatabase();
    if (lockFile.contains('/'))
        QVERIFY(QDir().mkdir(".Vesk.lock"));
    const QByteArray lock = "4242\nvesk\nfaraway-pc\n";
    QFile file(lockFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lock);
    file.close();
    auto w = windowFixture::startWindow();
    const QString path = QDir::toNativeSeparators(QFileInfo(lockFile).absoluteFilePath());
    QCOMPARE(boxTexts(), QStringList{"Information: The folder " + QDir::toNativeSeparators(QDir::currentPath())
                                     + " is open in a copy of the program on the computer faraway-pc, whose lock file "
                                       "is "
                                     + path
                                     + ". That lock is left as it is: once the copy on faraway-pc is closed, the lock "
                                       "file may be removed."});
    TestEnv::clearBoxes();
    // The copy works on all the same.
    QVERIFY(saveClientThroughEditor(w.get(), "Cid"));
    QVERIFY(TestEnv::boxes().isEmpty());
    w->close();
    w.reset();
    QCOMPARE(fileBytes(lockFile), lock);
}

// The lock of a copy on another computer, which every start is told of.
static const char kFarawayLock[] = ".Vesk.lock/faraway-pc.4242";

static bool writeFarawayLock()
{
    QFile file(kFarawayLock);
    return QDir().mkdir(".Vesk.lock") && file.open(QIODevice::WriteOnly) && file.write("4242\nvesk\nfaraway-pc\n") > 0;
}

// The window shows before the folder's lock is written (which syncs it to
// the disk); then the notice comes over the window, and once it is closed
// the keyboard is where it was.
void tst_hostileFolder::noticeAfterFirstPaint()
{
    makeClientDatabase();
    QVERIFY(writeFarawayLock());
    auto w = std::make_unique<MainWindow>();
    w->show();
    QVERIFY(!w->folderLockTaken());
    QCOMPARE(lockFiles(), QStringList{"faraway-pc.4242"});
    QVERIFY(TestEnv::boxes().isEmpty());
    QTRY_VERIFY(w->folderLockTaken());
    QCOMPARE(lockFiles().size(), 2);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QVERIFY(TestEnv::boxes().first().text.contains("faraway-pc"));
    QCOMPARE(TestEnv::boxes().first().parent, static_cast<QObject *>(w.get()));
    w->close();
    w.reset();
    QCOMPARE(lockFiles(), QStringList{"faraway-pc.4242"});
    // The real box, in a copy of its own.
    SecondCopy real("realNotice");
    QVERIFY2(real.finishedWell(), real.process.readAllStandardOutput().right(2000).constData());
}

void tst_hostileFolder::quitBeforeTheLock_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("window closed before its first paint") << true;
    QTest::newRow("quit at the first paint") << false;
}

// A program that quits before it has looked at the folder's lock ends as
// it would: it writes no lock and tells nothing.
void tst_hostileFolder::quitBeforeTheLock()
{
    QFETCH(bool, closed);
    makeClientDatabase();
    QVERIFY(writeFarawayLock());
    if (!closed) {
        // A quit ends every event loop of the process that comes after it:
        // in a copy of its own.
        SecondCopy quitting("quitAtFirstPaint");
        QVERIFY2(quitting.finishedWell(), quitting.process.readAllStandardOutput().right(2000).constData());
        QCOMPARE(lockFiles(), QStringList{"faraway-pc.4242"});
        return;
    }
    auto w = std::make_unique<MainWindow>();
    w->show();
    w->close();
    QTest::qWait(300);
    QVERIFY(!w->folderLockTaken());
    QCOMPARE(lockFiles(), QStringList{"faraway-pc.4242"});
    QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    w.reset();
    QTest::qWait(100);
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_hostileFolder::staleCopyRefusesRecordWork_data()
{
    QTest::addColumn<QString>("work");
    for (const char *work : {"list", "add", "edit", "export", "fill"})
        QTest::newRow(work) << work;
}

// The second copy changes the structure while this one shows Client: every
// record request is refused with the restart box before anything is read or
// written; the editor keeps what was typed, and no file is made.
void tst_hostileFolder::staleCopyRefusesRecordWork()
{
    QFETCH(QString, work);
    makeClientDatabase();
    QDir().mkdir("Client");
    QFile card("Client/Card.html");
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("<p>[Client.Name]</p>");
    card.close();
    QStringList fileDialogs;
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &r) {
        fileDialogs << r.caption;
        return QDir::current().filePath("Client.csv");
    });
    const auto otherCopyChanges = [] {
        SecondCopy other("addOrder");
        QVERIFY(other.finishedWell());
    };
    auto w = windowFixture::startWindow();
    formSdi *form = nullptr;
    if (work == "list") {
        otherCopyChanges();
        form = windowFixture::visit(w.get(), "Client");
        QVERIFY(form);
        QCOMPARE(shownRows(form), QStringList());
    } else {
        form = windowFixture::visit(w.get(), "Client");
        QVERIFY(form);
        QCOMPARE(shownRows(form), (QStringList{"Ann", "Bob"}));
    }
    QVERIFY(TestEnv::boxes().size() == (work == "list" ? 1 : 0));

    QString kept;
    bool editorOpen = false;
    if (work == "add" || work == "edit") {
        ModalDriver driver;
        driver.steps = {[&](formModal *e) {
            auto *edit = e->findChild<QLineEdit *>("edit_0");
            retype(edit, "Cid");
            otherCopyChanges();
            QTest::mouseClick(e->findChild<QPushButton *>("ctrl_Save"), Qt::LeftButton);
            editorOpen = e->isVisible();
            kept = edit->text();
            if (!TestEnv::boxes().isEmpty())
                QCOMPARE(TestEnv::boxes().first().parent, static_cast<QObject *>(e));
            e->reject();
        }};
        driver.start();
        if (work == "add") {
            QTest::mouseClick(form->findChild<QToolButton *>("btn_Create"), Qt::LeftButton);
        } else {
            browseActions::doubleClickRow(form, 0);
        }
        QTRY_VERIFY(driver.steps.isEmpty() && !QApplication::activeModalWidget());
        driver.stop();
        QVERIFY(editorOpen);
        QCOMPARE(kept, QString("Cid"));
    } else if (work == "export") {
        otherCopyChanges();
        Q_EMIT form->list->Export();
    } else if (work == "fill") {
        otherCopyChanges();
        QToolButton *button = nullptr;
        for (QToolButton *b : form->findChildren<QToolButton *>("tool_"))
            if (b->text() == "Card")
                button = b;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    FileDialogSeam::setHandler({});
    QCOMPARE(boxTexts(), QStringList{"Error: " + kChangedElsewhere});
    QCOMPARE(fileDialogs, QStringList());
    QVERIFY(!QFile::exists("Client.csv"));
    QVERIFY(!QFile::exists(".doc"));
    QVERIFY(w->findChildren<formHtmlView *>().isEmpty());
    QCOMPARE(windowFixture::queryRows(w.get(), "SELECT f1 FROM t1 ORDER BY f0"), (QStringList{"Ann", "Bob"}));
    w->close();
}

// In the second copy: tells the test that it is ready, then waits until
// the test closes its input.
static void sayAndWait(const char *ready)
{
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(QByteArray(ready) + '\n');
    out.flush();
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    in.readAll();
}

// Not a test of its own: the second copy of the program that the tests
// above start in their folder.
void tst_hostileFolder::secondCopy()
{
    const QString action = qEnvironmentVariable("VESK_SECOND_COPY");
    if (action.isEmpty())
        QSKIP("started by the tests that need a second copy");
    if (action == "addOrder") {
        auto w = windowFixture::startWindow();
        // Told at its start that the first copy has the folder open; it works on.
        QCOMPARE(boxTexts(), QStringList{"Information: The folder " + QDir::toNativeSeparators(QDir::currentPath())
                                         + " is already open in another copy of the program."});
        TestEnv::clearBoxes();
        sdiObjects *page = w->structurePage();
        page->saveObj(clientObject(page->nextObjectId, "Order"));
        QSqlQuery q(*w->database());
        QVERIFY(q.exec("INSERT INTO t2 (f1) VALUES ('first order')"));
        QCOMPARE(windowFixture::objectButtons(w.get()).size(), 2);
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
        w->close();
    } else if (action == "told" || action == "holdFolder") {
        auto w = windowFixture::startWindow();
        QCOMPARE(boxTexts(), toldOpenHere());
        if (action == "holdFolder")
            sayAndWait("open");
        w->close();
    } else if (action == "realNotice") {
        // The program's own boxes: the notice, over the painted window.
        MessageBoxes::install();
        QPointer<QWidget> focusedBefore;
        QWidget *over = nullptr;
        bool windowShown = false;
        auto w = std::make_unique<MainWindow>();
        auto *poll = new QTimer(w.get());
        QObject::connect(poll, &QTimer::timeout, poll, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            over = box->parentWidget();
            windowShown = w->isVisible();
            focusedBefore = w->focusWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll->start(5);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTRY_VERIFY(w->folderLockTaken());
        QCOMPARE(over, static_cast<QWidget *>(w.get()));
        QVERIFY(windowShown);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(focusedBefore);
        QCOMPARE(w->focusWidget(), focusedBefore.data());
        // The desktop gives the window back the keyboard (the offscreen
        // platform has none to do it): keys reach what had them before.
        if (QApplication::activeWindow() != w.get())
            w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w.get()));
        QCOMPARE(QApplication::focusWidget(), focusedBefore.data());
        w->close();
    } else if (action == "quitAtFirstPaint") {
        // As the start-up benchmark quits, from the program's own event loop.
        auto w = std::make_unique<MainWindow>();
        qputenv("VESK_FIRST_PAINT_PROBE", "1");
        FirstPaintProbe::installIfAsked(w.get());
        w->show();
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!w->folderLockTaken());
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
    } else if (action == "crash") {
        auto w = windowFixture::startWindow();
        QVERIFY2(TestEnv::boxes().isEmpty(), qPrintable(boxTexts().join('\n')));
        QVERIFY(QFile::exists(".Vesk.lock"));
        std::_Exit(0); // as a crash ends it: nothing is cleaned up
    } else if (action == "holdLock") {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
        db.setDatabaseName("Vesk.dat");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("UPDATE t1 SET f1 = f1"));
        sayAndWait("locked");
        QVERIFY(q.exec("COMMIT"));
    }
}

VESK_TEST_MAIN(tst_hostileFolder)
#include "tst_hostileFolder.moc"
