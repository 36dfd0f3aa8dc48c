// The bridge to LibreOffice on a machine shared with others: its profile in
// the user's own cache, private to the user, one per running program, a
// planted one never used; and what a .doc/.xls fill through the real window
// says when LibreOffice is missing or does not answer. No office suite runs
// here: the program started is a missing one or a script.
#include "LibreOfficeBridge.h"
#include "MainWindow.h"
#include "TestEnv.h"
#include "Types.h"
#include "cmn.h"
#include "documentWindow.h"
#include "formSdi.h"
#include "omObject.h"
#include "sdiObjects.h"
#include "windowFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Computed once, on the first call, from the working directory of that moment, so later calls give
// the same folder. It serves as XDG_CACHE_HOME both for this process and for the child started by
// profileOfAnotherProgram.
QString cacheHome()
{
    static const QString home = QDir::current().absoluteFilePath(QStringLiteral("cache"));
    return home;
}

// A real folder of this user with no rights for anyone else.
bool isPrivateFolder(const QString &path)
{
    // lstat does not follow a link, so a link to a folder fails S_ISDIR. The 07777 mask keeps the
    // setuid, setgid and sticky bits, so any of them set also fails the exact 0700 match.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// The profile a second running program takes, its cache at home.
QString profileOfAnotherProgram(const QString &home)
{
    // Runs this same test binary with --print-profile, which main answers before any test runs.
    // That child process has not yet picked a profile, unlike this one. VESK_LO_PROFILE is removed
    // so that the child works its profile out itself. On a time-out it returns "(no answer)",
    // which equals no path the tests expect.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home);
    env.remove(QStringLiteral("VESK_LO_PROFILE"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-profile")});
    if (!p.waitForFinished(30000))
        return QStringLiteral("(no answer)");
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Gone, or a zombie waiting to be reaped: it runs no more.
bool hasEnded(qint64 pid)
{
    // An unreadable stat file means the process is gone. The name field sits in parentheses and
    // may itself hold ')' or spaces, so the last ')' is searched; the state letter follows it
    // after one space, as in ") Z ...".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Owner-only read, write and execute rights are set, so the script can be started as a program.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

omObject client()
{
    // A Client object with one string field, Name. The fill tests save it through the structure
    // page and then insert a row into t3 for the form to show.
    omObject o(3, QStringLiteral("Client"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    return o;
}

} // namespace

class tst_officeBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void profileIsPrivateInTheUserCache();
    void plantedProfileIsNotUsed_data();
    void plantedProfileIsNotUsed();
    void fillSaysWhyLibreOfficeFailed_data();
    void fillSaysWhyLibreOfficeFailed();
    void nothingOutlivesAConversion();
    void cacheFolderALinkIsNamed();
};

// These two settings must be in place before the first profileDir call, because this process keeps
// the profile it first gets.
void tst_officeBridge::initTestCase()
{
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
    qunsetenv("VESK_LO_PROFILE");
}

void tst_officeBridge::profileIsPrivateInTheUserCache()
{
    // The profile base is the cache home plus /Vesk.
    const QString base = cacheHome() + QStringLiteral("/Vesk");
    QCOMPARE(LibreOfficeBridge::profileBase(), base);
    // The program's own cache folder, as it is named when it runs.
    const QString name = QCoreApplication::applicationName();
    // CacheLocation is only read while the name is Vesk; the test binary's own name is put back
    // right after.
    QCoreApplication::setApplicationName(QStringLiteral("Vesk"));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), base);
    QCoreApplication::setApplicationName(name);
    // In this process the first profile taken is number 1, and the later call returns the same
    // folder.
    const QString profile = LibreOfficeBridge::profileDir();
    QCOMPARE(profile, base + QStringLiteral("/lo-profile-1"));
    QVERIFY(isPrivateFolder(base));
    QVERIFY(isPrivateFolder(profile));
    QCOMPARE(LibreOfficeBridge::profileDir(), profile);
    // Another program running meanwhile gets one of its own.
    const QString other = profileOfAnotherProgram(cacheHome());
    QCOMPARE(other, base + QStringLiteral("/lo-profile-2"));
    QVERIFY(isPrivateFolder(other));
    // Set by hand, the folder is used as it is.
    LibreOfficeBridge::setProfileDir(QStringLiteral("/some/warmed/profile"));
    QCOMPARE(LibreOfficeBridge::profileDir(), QStringLiteral("/some/warmed/profile"));
    // An empty string clears the override, and the profile taken earlier is returned again.
    LibreOfficeBridge::setProfileDir(QString());
    QCOMPARE(LibreOfficeBridge::profileDir(), profile);
}

// Each row plants something at the profile's place, or at the cache folder's place, before a fresh
// program looks there. usable says whether it still gets a new private lo-profile-1; for a linked
// cache folder it gets none and prints an empty line.
void tst_officeBridge::plantedProfileIsNotUsed_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("usable");
    QTest::newRow("profile is a link to a folder elsewhere") << "link" << true;
    QTest::newRow("profile others can write into") << "wide" << true;
    QTest::newRow("profile is a file") << "file" << true;
    QTest::newRow("cache folder others can read") << "wide base" << true;
    QTest::newRow("cache folder is a link") << "base link" << false;
}

void tst_officeBridge::plantedProfileIsNotUsed()
{
    QFETCH(QString, planted);
    QFETCH(bool, usable);
    // Counts rows, so each row has its own home1, home2 and so on, free of what earlier rows left.
    static int n = 0;
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("home%1").arg(++n));
    const QString base = home + QStringLiteral("/Vesk");
    const QString profile = base + QStringLiteral("/lo-profile-1");
    const QString elsewhere = home + QStringLiteral("/elsewhere");
    // A marker settings file put in the folder the plants point to; the end of the test checks it
    // is untouched.
    const QByteArray settings = "<item oor:path=\"/org.openoffice.Office.Common/Security\">planted</item>";
    QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/user")));
    QFile planting(elsewhere + QStringLiteral("/user/registrymodifications.xcu"));
    QVERIFY(planting.open(QIODevice::WriteOnly));
    planting.write(settings);
    planting.close();
    if (planted == QLatin1String("base link")) {
        QVERIFY(QFile::link(elsewhere, base));
    } else {
        QVERIFY(QDir().mkpath(base));
        // mkpath honours the umask, so the mode is set explicitly: 0755 for the wide cache row,
        // 0700 otherwise.
        QVERIFY(::chmod(QFile::encodeName(base).constData(), planted == QLatin1String("wide base") ? 0755 : 0700) == 0);
        if (planted == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, profile));
        } else if (planted == QLatin1String("wide")) {
            QVERIFY(QDir().mkpath(profile + QStringLiteral("/user")));
            QVERIFY(QFile::copy(planting.fileName(), profile + QStringLiteral("/user/registrymodifications.xcu")));
            QVERIFY(::chmod(QFile::encodeName(profile).constData(), 0777) == 0);
        } else if (planted == QLatin1String("file")) {
            QVERIFY(QFile::copy(planting.fileName(), profile));
        }
    }

    // Asked of a child process, because this process has already fixed its own profile.
    const QString got = profileOfAnotherProgram(home);
    if (!usable) {
        QCOMPARE(got, QString());
    } else {
        QCOMPARE(got, profile);
        QVERIFY(isPrivateFolder(base));
        QVERIFY(isPrivateFolder(profile));
        // A usable answer means the plant was replaced: no link at the profile's place and no
        // planted settings inside it.
        QVERIFY(!QFileInfo(profile).isSymLink());
        QVERIFY(!QFile::exists(profile + QStringLiteral("/user/registrymodifications.xcu")));
    }
    // What stood elsewhere is as it was.
    QVERIFY(planting.open(QIODevice::ReadOnly));
    QCOMPARE(planting.readAll(), settings);
    // Hidden entries are listed too, so anything written through a link into elsewhere would show
    // here.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"user"});
}

void tst_officeBridge::fillSaysWhyLibreOfficeFailed_data()
{
    // silentAt: "" LibreOffice is missing; "opening" it never answers;
    // "saving" it answers the opening, never the saving.
    QTest::addColumn<QString>("templateName");
    // Each template kind is run against the three ways LibreOffice can fail.
    QTest::addColumn<QString>("silentAt");
    for (const char *name : {"Letter.doc", "Book.xls"}) {
        QTest::addRow("%s, LibreOffice missing", name) << name << "";
        QTest::addRow("%s, LibreOffice silent at opening", name) << name << "opening";
        QTest::addRow("%s, LibreOffice silent at saving", name) << name << "saving";
    }
}

void tst_officeBridge::fillSaysWhyLibreOfficeFailed()
{
    QFETCH(QString, templateName);
    QFETCH(QString, silentAt);
    // When LibreOffice is missing, the program path set below names a file that does not exist, so
    // no script ever runs and no pid file is written.
    const bool installed = !silentAt.isEmpty();
    DocumentWindow d;
    d.start(QStringLiteral("fill"));
    const QString pidFile = QDir::current().absoluteFilePath(QStringLiteral("child.pid"));
    // Whatever the outcome: the bridge as it was, the window gone, no child left.
    struct Restore
    {
        DocumentWindow &d;
        QString pidFile;
        // Runs on every exit from the test, including an early return from a failed check. The pid
        // is only killed while it still runs and its command line starts with "sleep", so another
        // process that reuses the number is left alone.
        ~Restore()
        {
            LibreOfficeBridge::setProgram(QString());
            LibreOfficeBridge::setTimeout(0);
            QFile pid(pidFile);
            const pid_t child = pid.open(QIODevice::ReadOnly) ? pid_t(pid.readAll().trimmed().toLongLong()) : 0;
            QFile command(QStringLiteral("/proc/%1/cmdline").arg(child));
            if (child > 0 && !hasEnded(child) && command.open(QIODevice::ReadOnly)
                && command.readAll().startsWith("sleep"))
                ::kill(child, SIGKILL);
            d.stop();
        }
    } restore{d, pidFile};
    d.w->structurePage()->saveObj(client());
    QDir().mkpath(QStringLiteral("Client"));
    QFile templ(QStringLiteral("Client/") + templateName);
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.write("read by no one: LibreOffice is a script here");
    templ.close();
    // What the script gives for the opening: a package of the kind.
    const QString package = QDir::current().absoluteFilePath(QStringLiteral("package"));
    // The script copies this package as the result of the opening conversion: the docx fixture for
    // .doc, the xlsx fixture for .xls.
    QVERIFY(QFile::copy(templateName.endsWith(QLatin1String(".doc")) ? TestEnv::sourceFile("fixtures/word/template.docx")
                                                                      : TestEnv::sourceFile("fixtures/invoice-template.xlsx"),
                        package));
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Ann')"));

    // soffice as a script starting a child, both waiting far past the
    // time-out; it is called as "... --convert-to <format> --outdir <dir> <file>".
    const QString script = QDir::current().absoluteFilePath(QStringLiteral("soffice"));
    QByteArray body;
    // With $6 the format, $8 the output folder and $9 the file, the conversion to docx or xlsx
    // writes, for example, $8/Letter.docx and exits at once. Any other format falls through to the
    // sleeps.
    if (silentAt == QLatin1String("saving"))
        body = "case \"$6\" in docx|xlsx) name=$(basename \"$9\"); cp '" + QFile::encodeName(package)
               + "' \"$8/${name%.*}.$6\"; exit 0;; esac\n";
    // The background sleep records its pid, and the foreground sleep keeps the script alive far
    // past the time-out. For the test to pass, the bridge must end both.
    writeScript(script, body + "sleep 300 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nsleep 300\n");
    LibreOfficeBridge::setProgram(installed ? script : QDir::current().absoluteFilePath(QStringLiteral("no-soffice")));
    // A 1500 ms time-out, which the expected message reports as 2 seconds.
    LibreOfficeBridge::setTimeout(1500);

    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QFileInfo(templateName).completeBaseName());
    QVERIFY(button);
    QElapsedTimer clock;
    clock.start();
    // The conversion runs inside the click, so the elapsed time covers the whole wait.
    QTest::mouseClick(button, Qt::LeftButton);
    const qint64 took = clock.elapsed();

    QCOMPARE(TestEnv::boxes().size(), 1);
    const QString text = TestEnv::boxes().at(0).text;
    const QRegularExpression said(
        installed ? QStringLiteral("^LibreOffice did not answer within 2 seconds while %1 (.+)\\.$").arg(silentAt)
                  : QStringLiteral("^Opening (.+) needs LibreOffice, which is not installed\\.$"));
    const QRegularExpressionMatch match = said.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    const QFileInfo named(match.captured(1));
    // The file the message names lies in the .doc folder under the working directory, and it keeps
    // the template's suffix.
    QCOMPARE(named.absolutePath(), QDir::current().absoluteFilePath(QStringLiteral(".doc")));
    QCOMPARE(named.suffix(), QFileInfo(templateName).suffix());
    QVERIFY(d.opened.isEmpty());
    if (installed) {
        // The wait lasts at least the time-out and stays far below the scripts' 300 s sleeps.
        QVERIFY2(took >= 1500 && took < 15000, qPrintable(QString::number(took)));
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const qint64 child = pid.readAll().trimmed().toLongLong();
        QVERIFY(child > 0);
        // The script's background child must also end, not only the script.
        QTRY_VERIFY2_WITH_TIMEOUT(hasEnded(child), "the script's child still runs", 5000);
    }
}

// The profiles' folder in the user's cache is a link: no profile is had
// there, and the box says where and why.
void tst_officeBridge::cacheFolderALinkIsNamed()
{
    // home/Vesk is made a link to home/elsewhere before the window starts.
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("linked-cache"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/elsewhere")));
    QVERIFY(QFile::link(home + QStringLiteral("/elsewhere"), home + QStringLiteral("/Vesk")));
    DocumentWindow d;
    d.start(QStringLiteral("linked"));
    struct Restore
    {
        DocumentWindow &d;
        ~Restore()
        {
            qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
            LibreOfficeBridge::setProgram(QString());
            d.stop();
        }
    } restore{d};
    // Switched only after the window has started, and put back by Restore on every exit.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home));
    d.w->structurePage()->saveObj(client());
    QDir().mkpath(QStringLiteral("Client"));
    QFile templ(QStringLiteral("Client/Letter.doc"));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    templ.write("never read");
    templ.close();
    QSqlQuery q(*d.w->database());
    QVERIFY(q.exec("INSERT INTO t3 (f0, f1) VALUES (1, 'Ann')"));
    // An soffice that is there, and is never started.
    const QString script = QDir::current().absoluteFilePath(QStringLiteral("soffice-unused"));
    // This script would fail any conversion, so the expected message shows that the folder check
    // comes before soffice is started.
    writeScript(script, "exit 1\n");
    LibreOfficeBridge::setProgram(script);

    formSdi *form = windowFixture::visit(d.w.get(), QStringLiteral("Client"));
    QVERIFY(form);
    QToolButton *button = DocumentWindow::templateButton(form, QStringLiteral("Letter"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().at(0).text,
             QStringLiteral("LibreOffice needs a private profile folder in %1 and cannot have one there: the folder "
                            "is a link")
                 .arg(home + QStringLiteral("/Vesk")));
    // Nothing was created through the link.
    QCOMPARE(QDir(home + QStringLiteral("/elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_officeBridge::nothingOutlivesAConversion()
{
    // soffice as a script that makes its file and ends well, leaving a child
    // in its group (an office that would hold the profile).
    const QString pidFile = QDir::current().absoluteFilePath(QStringLiteral("left.pid"));
    const QString script = QDir::current().absoluteFilePath(QStringLiteral("soffice-leaves"));
    // The script writes its output as $8/in.doc and exits 0, leaving a background sleep behind.
    writeScript(script, "name=$(basename \"$9\"); echo made > \"$8/${name%.*}.$6\"\n"
                        "sleep 300 &\necho $! > '" + QFile::encodeName(pidFile) + "'\nexit 0\n");
    LibreOfficeBridge::setProgram(script);
    const QString in = QDir::current().absoluteFilePath(QStringLiteral("in.docx"));
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const bool converted = LibreOfficeBridge::convert({in}, QStringLiteral("doc"), out);
    // The program is reset before the check, so a failed check still leaves the bridge as it was.
    LibreOfficeBridge::setProgram(QString());
    QVERIFY(converted);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pid.readAll().trimmed().toLongLong());
    QVERIFY(child > 0);
    // The bridge ends what the script left behind, not just the script.
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(child), 5000);
}

int main(int argc, char *argv[])
{
    // A second running program, telling which profile it takes.
    if (argc > 1 && qstrcmp(argv[1], "--print-profile") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream(stdout) << LibreOfficeBridge::profileDir() << Qt::endl;
        return 0;
    }
    QApplication app(argc, argv);
    TestEnv::init();
    tst_officeBridge tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_officeBridge.moc"
