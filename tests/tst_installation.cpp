#include "LateWindowIcon.h"
#include "PageServer.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The program as people install it: `cmake --install` of this build into a
// prefix of the test's own (below a staging folder, as a package build
// does), then the installed program started from there, from its menu entry
// and through the run command under sudo.
class tst_installation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFiles();
    void nothingNamesTheBuild();
    void menuEntryAndIcon();
    void installedProgramRuns();
    void menuEntryStartsInItsFolder();
    void runCommandUnderSudo();
    void runCommandRefusesAForeignBuild();
    void installCommand();
    void twoPrefixesInstalledAndRemoved();
    void plantedLinksInTheBuildFolder();
    void windowIcon();
    void officeForTheDesktop_data();
    void officeForTheDesktop();
    void packageStepWithoutTerminal_data();
    void packageStepWithoutTerminal();
    void noTrackedFileIsTheProgramsOwn();
    void runCommandLeavesTheTreeAlone();
    void runCommandMovesDataOutOfTheTree();

private:
    // The installed file (relative to the prefix) as it lies in the staging folder.
    QString staged(const QString &path) const { return stage.path() + prefix + QLatin1Char('/') + path; }
    QString desktopValue(const QString &key) const;
    // Starts an installed program offscreen in 'folder' with a home of its own.
    void start(QProcess &program, const QString &command, const QString &folder, const QString &home,
               const QString &configHome = QString());
    // The files a running process maps, as they are named there.
    static QStringList mapped(qint64 pid);
    static QString statusLine(qint64 pid, const char *key);
    // The user the sudo tests act for, when this test can act for one.
    const passwd *otherUser(QString *why) const;
    // The environment of the commands run here: the package step off, this
    // build, not through sudo.
    QProcessEnvironment commandEnvironment() const;
    // The run command in the source tree, with a home of its own, its
    // program quitting once its window is painted; what it said.
    QString runInTree(const QString &home, int *code);
    // The source tree's state as git sees it, ignored files included.
    QString treeStatus() const;

    QString buildDir, sourceDir;
    QTemporaryDir stage;
    const QString prefix = QStringLiteral("/opt/vesk");
    QString entryFile;
    PageServer server;
};

namespace {

const QByteArray sitePage = "<html><body><p>News served on the loopback.</p></body></html>";

QString run(const QString &program, const QStringList &args, int *code = nullptr,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(240000))
        process.kill();
    if (code)
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "\x7f" "ELF";
}

bool packageInstalled(const char *name)
{
    return run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QLatin1String(name)})
        == QLatin1String("install ok installed");
}

uid_t ownerOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

// Every entry below 'root' (its type, mode and, for a file, its content's
// hash; for a link its target), one a line, sorted; "absent" when there is
// no such folder.
QString listing(const QString &root)
{
    if (!QFileInfo(root).isDir())
        return QStringLiteral("absent");
    QStringList lines;
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo info(it.next());
        struct stat entry{};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &entry);
        QString line = info.filePath().mid(root.size()) + QStringLiteral(" %1").arg(entry.st_mode, 0, 8);
        if (info.isSymLink()) {
            line += QLatin1String(" -> ") + info.symLinkTarget();
        } else if (info.isFile()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(file.readAll(),
                                                                                       QCryptographicHash::Sha1).toHex());
        }
        lines << line;
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The build folder, as the plain pass left it, is given back to its owner
// when a test that lent it to another user ends, whatever came of it.
// Found that user's, a run of the test killed midway (a timeout) left it
// so: it goes back to the owner of the source folder.
struct BuildLent {
    BuildLent(const QString &build, const QString &source, uid_t lentTo) : dir(build)
    {
        struct stat owner{};
        if (::stat(QFile::encodeName(build).constData(), &owner) == 0 && owner.st_uid == lentTo)
            ::stat(QFile::encodeName(source).constData(), &owner);
        uid = owner.st_uid;
        gid = owner.st_gid;
    }
    ~BuildLent() { run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid).arg(gid), dir}); }
    QString dir;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Stops a program the test started, whatever came of the test.
struct Stopped {
    QProcess &process;
    ~Stopped()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
};

}

void tst_installation::initTestCase()
{
    buildDir = QDir(qEnvironmentVariable("VESK_BUILD_DIR")).canonicalPath();
    sourceDir = QDir(qEnvironmentVariable("VESK_TEST_SOURCE_DIR") + QStringLiteral("/..")).canonicalPath();
    QVERIFY2(QFile::exists(buildDir + QStringLiteral("/CMakeCache.txt")), qPrintable(buildDir));
    QVERIFY(QFile::exists(sourceDir + QStringLiteral("/tools/run.sh")));
    QFile cache(buildDir + QStringLiteral("/CMakeCache.txt"));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QByteArray settings = cache.readAll();
    if (!settings.contains("\nCMAKE_INSTALL_BINDIR:PATH=bin\n") || !settings.contains("\nCMAKE_INSTALL_LIBDIR:PATH=lib\n"))
        QSKIP("this build installs into other folders than bin and lib, which the checks name");
    struct stat build{};
    QCOMPARE(::stat(QFile::encodeName(buildDir).constData(), &build), 0);
    if (geteuid() == 0 && build.st_uid != 0)
        QSKIP("root installs another user's build only through tools/install.sh");
    QVERIFY(stage.isValid());
    QVERIFY(server.listen());
    server.body = sitePage;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), stage.path());
    int code = 0;
    const QString out = run(QStringLiteral("cmake"),
                            {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), prefix,
                             QStringLiteral("--strip")},
                            &code, env);
    QVERIFY2(code == 0, qPrintable(out));
    entryFile = staged(QStringLiteral("share/applications/org.example.vesk.desktop"));
}

// The program in bin, the engine and both modules together in the
// program's own folder under lib, the menu entry, its icon and the
// software centre's description.
void tst_installation::installedFiles()
{
    QStringList files;
    for (QDirIterator it(stage.path() + prefix, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next().mid(stage.path().size() + prefix.size() + 1);
    files.sort();
    const QStringList expected{
        "bin/vesk",
        "lib/vesk/libvesk_download.so",
        "lib/vesk/libvesk_engine.so",
        "lib/vesk/libvesk_print.so",
        "lib/vesk/vesk-menu",
        "share/applications/org.example.vesk.desktop",
        "share/icons/hicolor/16x16/apps/org.example.vesk.png",
        "share/icons/hicolor/32x32/apps/org.example.vesk.png",
        "share/icons/hicolor/48x48/apps/org.example.vesk.png",
        "share/icons/hicolor/64x64/apps/org.example.vesk.png",
        "share/icons/hicolor/96x96/apps/org.example.vesk.png",
        "share/metainfo/org.example.vesk.metainfo.xml",
    };
    QCOMPARE(files, expected);
    QVERIFY(QFileInfo(staged("bin/vesk")).isExecutable());
    QVERIFY(QFileInfo(staged("lib/vesk/vesk-menu")).isExecutable());
}

// Nothing installed names the build or the source folder: not the dynamic
// sections (the program finds the engine relative to itself), nor any byte
// of any file (stripped, as the install command installs).
void tst_installation::nothingNamesTheBuild()
{
    int elves = 0;
    for (QDirIterator it(stage.path() + prefix, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(QFile::encodeName(sourceDir)), qPrintable(path));
        QVERIFY2(!bytes.contains(QFile::encodeName(buildDir)), qPrintable(path));
        if (!isElf(path))
            continue;
        ++elves;
        int code = 0;
        const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), path}, &code);
        QVERIFY2(code == 0, qPrintable(dynamic));
        QVERIFY2(!dynamic.contains(sourceDir) && !dynamic.contains(buildDir), qPrintable(dynamic));
        QVERIFY2(!dynamic.contains(QLatin1String("(RPATH)")), qPrintable(dynamic));
        static const QRegularExpression runPath(QStringLiteral("\\(RUNPATH\\).*\\[(.*)\\]"));
        const QString paths = runPath.match(dynamic).captured(1);
        if (path.endsWith(QLatin1String("/bin/vesk")))
            QCOMPARE(paths, QStringLiteral("$ORIGIN/../lib/vesk"));
        else
            QVERIFY2(paths.isEmpty(), qPrintable(path + QLatin1String(": ") + paths));
    }
    QCOMPARE(elves, 4);
}

QString tst_installation::desktopValue(const QString &key) const
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// The entry passes the desktop's own check, in the four languages; its icon
// is in the theme in every size of the windows' icon; the description
// passes the software centre's check.
void tst_installation::menuEntryAndIcon()
{
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QFAIL("desktop-file-validate is missing: tools/deps.sh installs it (desktop-file-utils)");
    int code = 0;
    QString out = run(QStringLiteral("desktop-file-validate"), {entryFile}, &code);
    QVERIFY2(code == 0 && out.trimmed().isEmpty(), qPrintable(out));
    for (const char *key : {"Name", "GenericName", "Comment"})
        for (const char *language : {"", "[de]", "[ru]", "[uk]"})
            QVERIFY2(!desktopValue(QLatin1String(key) + QLatin1String(language)).isEmpty(), key);
    QCOMPARE(desktopValue(QStringLiteral("Exec")), prefix + QStringLiteral("/lib/vesk/vesk-menu"));
    QCOMPARE(desktopValue(QStringLiteral("Icon")), QStringLiteral("org.example.vesk"));
    for (int size : {16, 32, 48, 64, 96}) {
        const QString icon = staged(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png")
                                        .arg(size)
                                        .arg(desktopValue(QStringLiteral("Icon"))));
        QCOMPARE(QImageReader(icon).size(), QSize(size, size));
    }

    if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty())
        QFAIL("appstreamcli is missing: tools/deps.sh installs it (appstream)");
    out = run(QStringLiteral("appstreamcli"),
              {QStringLiteral("validate"), QStringLiteral("--no-net"),
               staged(QStringLiteral("share/metainfo/org.example.vesk.metainfo.xml"))},
              &code);
    QVERIFY2(code == 0, qPrintable(out));
}

void tst_installation::start(QProcess &program, const QString &command, const QString &folder, const QString &home,
                             const QString &configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    if (configHome.isEmpty()) {
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
    } else {
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    }
    env.insert(QStringLiteral("VESK_SITE_URL"), server.url());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(command, QStringList());
}

QStringList tst_installation::mapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && !files.contains(QString::fromLocal8Bit(line.mid(slash))))
            files << QString::fromLocal8Bit(line.mid(slash));
    }
    return files;
}

QString tst_installation::statusLine(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(key) + ':'))
            return QString::fromLatin1(line.mid(qstrlen(key) + 1)).simplified();
    return {};
}

// Started in an empty folder with a home of its own, the installed program
// shows its window, makes its database there and, once the welcome page is
// painted, downloads the page with the download module: the engine and the
// module both come from the prefix, not from the build.
void tst_installation::installedProgramRuns()
{
    QTemporaryDir folder, home;
    QVERIFY(folder.isValid() && home.isValid());
    server.paths.clear();
    QProcess program;
    Stopped stop{program};
    start(program, staged(QStringLiteral("bin/vesk")), folder.path(), home.path(),
          home.filePath(QStringLiteral("config")));
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(server.paths, QStringList("/promo/English.html"), 30000);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Vesk.dat"))));
    // The downloaded page is kept in the user's settings folder.
    const QString cache = home.filePath(QStringLiteral("config/Orvanite/Vesk.conf"));
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(cache, QSettings::IniFormat).value("Content").toString() == sitePage, 20000);

    const QStringList files = mapped(program.processId());
    const QString lib = QFileInfo(staged(QStringLiteral("lib/vesk"))).canonicalFilePath();
    QVERIFY2(files.contains(lib + QStringLiteral("/libvesk_engine.so")), qPrintable(files.join('\n')));
    QVERIFY2(files.contains(lib + QStringLiteral("/libvesk_download.so")), qPrintable(files.join('\n')));
    for (const QString &file : files)
        QVERIFY2(!file.startsWith(buildDir + QLatin1Char('/')) && !file.startsWith(sourceDir + QLatin1Char('/')),
                 qPrintable(file));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList("Vesk.dat"));
}

// The menu entry's command with a home never used before: the data goes
// into the folder Vesk in the home folder, which it makes, not into the
// home folder itself, nor where the desktop happened to start it.
void tst_installation::menuEntryStartsInItsFolder()
{
    QTemporaryDir elsewhere, home;
    QVERIFY(elsewhere.isValid() && home.isValid());
    const QString exec = desktopValue(QStringLiteral("Exec"));
    QVERIFY(exec.startsWith(prefix + QLatin1Char('/')));
    QProcess program;
    Stopped stop{program};
    start(program, stage.path() + exec, elsewhere.path(), home.path());
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath(QStringLiteral("Vesk/Vesk.dat"))), 30000);
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // The launcher hands over to the program itself: the process is the program.
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(program.processId())).symLinkTarget(),
             QFileInfo(staged(QStringLiteral("bin/vesk"))).canonicalFilePath());
}

const passwd *tst_installation::otherUser(QString *why) const
{
    *why = QStringLiteral("needs root, as sudo gives, to act for another user");
    if (geteuid() != 0)
        return nullptr;
    const passwd *user = getpwnam("nobody");
    *why = QStringLiteral("no user nobody here");
    if (!user)
        return nullptr;
    int code = 0;
    run(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(user->pw_uid), QStringLiteral("--regid=%1").arg(user->pw_gid),
         QStringLiteral("--clear-groups"), QStringLiteral("test"), QStringLiteral("-r"),
         sourceDir + QStringLiteral("/CMakeLists.txt")},
        &code);
    *why = QStringLiteral("the user nobody cannot read the source folder");
    return code == 0 ? getpwnam("nobody") : nullptr;
}

// The run command started through sudo (as sudo leaves the environment,
// the package step switched off) on a data folder of the user's: it gives
// the build folder and the program's files an earlier run as root left
// there back to the user, builds as that user and starts the program as
// that user, with that user's home; what the program makes belongs to the
// user.
void tst_installation::runCommandUnderSudo()
{
    QString why;
    const passwd *user = otherUser(&why);
    if (!user)
        QSKIP(qPrintable(why));
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;

    const BuildLent lent(buildDir, sourceDir, uid);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), uid, gid) == 0);
    // Left by an earlier run of the program as root, in the user's folder.
    QFile settings(folder.filePath(QStringLiteral("Vesk.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Design]\nLanguage=English\n");
    settings.close();
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral(".img/old")));
    QCOMPARE(ownerOf(settings.fileName()), uid_t(0));
    // And the lock of that run, killed: its process is gone, but the user's
    // copy can take over only a lock it may write.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(folder.filePath(QStringLiteral(".Vesk.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(gonePid) + "\nvesk\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    lock.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // What sudo sets.
    env.insert(QStringLiteral("SUDO_USER"), QString::fromLocal8Bit(user->pw_name));
    env.insert(QStringLiteral("SUDO_UID"), QString::number(uid));
    env.insert(QStringLiteral("SUDO_GID"), QString::number(gid));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/root"));
    env.insert(QStringLiteral("USER"), QStringLiteral("root"));
    env.insert(QStringLiteral("VESK_SKIP_PACKAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), buildDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESK_SITE_URL"), server.url());
    // The earlier tests' programs downloaded the page too: only this one's counts.
    server.paths.clear();
    QProcess script;
    Stopped stop{script};
    script.setProcessEnvironment(env);
    script.setWorkingDirectory(folder.path());
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // The data folder given (the user's, made earlier), not ~/Vesk.
    script.start(sourceDir + QStringLiteral("/tools/run.sh"), {folder.path()});
    QVERIFY(script.waitForStarted());
    const QString database = folder.filePath(QStringLiteral("Vesk.dat"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database) || script.state() == QProcess::NotRunning, 200000);
    QVERIFY2(script.state() == QProcess::Running, "the run command stopped");

    // The script became the program, run as the user and never as root.
    const qint64 pid = script.processId();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(),
                              buildDir + QStringLiteral("/vesk"), 10000);
    const QString ids = QStringLiteral("%1 %1 %1 %1").arg(uid);
    QCOMPARE(statusLine(pid, "Uid"), ids);
    QCOMPARE(statusLine(pid, "Gid"), QStringLiteral("%1 %1 %1 %1").arg(gid));
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    QVERIFY(environ.open(QIODevice::ReadOnly));
    const QList<QByteArray> vars = environ.readAll().split('\0');
    QVERIFY(vars.contains("HOME=" + QByteArray(user->pw_dir)));
    QVERIFY(vars.contains("USER=" + QByteArray(user->pw_name)));
    for (const QByteArray &var : vars)
        QVERIFY2(!var.startsWith("SUDO_"), var.constData());
    // Once the window is painted, the welcome page's download starts.
    QTRY_COMPARE_WITH_TIMEOUT(server.paths.contains(QStringLiteral("/promo/English.html")), true, 30000);
    for (QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString made = it.next();
        QVERIFY2(ownerOf(made) == uid, qPrintable(made));
    }
    QCOMPARE(ownerOf(database), uid);
    // The killed run's lock was taken over: the folder of locks that stands
    // in its place holds the user's copy's alone (taken once its window has
    // been painted, which may come after the page was asked for).
    const QDir locks(lock.fileName());
    QTRY_COMPARE_WITH_TIMEOUT(locks.entryList(QDir::Files | QDir::Hidden).size(), 1, 30000);
    const QStringList held = locks.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(held.size(), 1);
    QFile own(locks.filePath(held.first()));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readLine().trimmed(), QByteArray::number(pid));
    // Built as the user: the build folder is the user's now.
    QCOMPARE(ownerOf(buildDir + QStringLiteral("/vesk")), uid);
}

// Run by a user whose build folder an earlier run through sudo left to
// root: a message that says how to give it back, not a failing build.
void tst_installation::runCommandRefusesAForeignBuild()
{
    QString why;
    const passwd *user = otherUser(&why);
    if (!user)
        QSKIP(qPrintable(why));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), user->pw_uid, user->pw_gid) == 0);
    QVERIFY(ownerOf(buildDir) != user->pw_uid);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_SKIP_PACKAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), buildDir);
    env.insert(QStringLiteral("HOME"), folder.path());
    QProcess script;
    script.setProcessEnvironment(env);
    script.setWorkingDirectory(folder.path());
    script.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=%1").arg(user->pw_uid), QStringLiteral("--regid=%1").arg(user->pw_gid),
                  QStringLiteral("--clear-groups"), sourceDir + QStringLiteral("/tools/run.sh")});
    QVERIFY(script.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(script.readAllStandardError());
    QCOMPARE(script.exitCode(), 1);
    QVERIFY2(said.contains(buildDir + QStringLiteral(" belongs to ")) && said.contains(QStringLiteral("sudo chown -R ")),
             qPrintable(said));
    QVERIFY(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The install command, staged below a folder of the test's own and the
// package step switched off: the same tree under /usr/local.
void tst_installation::installCommand()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_SKIP_PACKAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), buildDir);
    env.insert(QStringLiteral("DESTDIR"), root.path());
    env.remove(QStringLiteral("SUDO_USER"));
    int code = 0;
    const QString out = run(sourceDir + QStringLiteral("/tools/install.sh"), {}, &code, env);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("usr/local/bin/vesk"))).isExecutable());
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("usr/local/lib/vesk/libvesk_engine.so"))));
    QFile entry(root.filePath(QStringLiteral("usr/local/share/applications/org.example.vesk.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("\nExec=/usr/local/lib/vesk/vesk-menu\n"));
    // The list of what it installed, for the removal; no cache made in a
    // staged tree; the stage gone from the build folder.
    QFile list(root.filePath(QStringLiteral("usr/local/lib/vesk/install.list")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray listed = list.readAll();
    QVERIFY2(listed.contains("\nfile bin/vesk\n") && listed.contains("\ndir lib/vesk\n"), listed.constData());
    QVERIFY2(!listed.contains("cache"), listed.constData());
    QVERIFY(!QFileInfo::exists(buildDir + QStringLiteral("/install-stage")));
}

QProcessEnvironment tst_installation::commandEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_SKIP_PACKAGES"), QStringLiteral("1"));
    env.insert(QStringLiteral("BUILD_DIR"), buildDir);
    for (const char *name : {"SUDO_USER", "SUDO_UID", "SUDO_GID", "DESTDIR", "PREFIX", "XDG_DATA_DIRS", "VESK_DATA_DIR"})
        env.remove(QLatin1String(name));
    return env;
}

// Two prefixes from one build folder: one like /usr/local, holding other
// programs' files, menu entries, icons and the desktop's caches of them,
// installed into twice; one like /opt/vesk, not there before. The install
// says what to add for a prefix the desktop and the shell do not look in;
// each removal leaves its prefix as it was before, to the byte (the caches
// made again from the files that stay).
void tst_installation::twoPrefixesInstalledAndRemoved()
{
    for (const char *tool : {"update-desktop-database", "gtk-update-icon-cache"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: tools/deps.sh installs it").arg(QLatin1String(tool))));
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString local = base.filePath(QStringLiteral("usr/local"));
    const QString opt = base.filePath(QStringLiteral("opt/vesk"));
    QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("opt"))));
    QVERIFY(QDir().mkpath(local + QStringLiteral("/lib")));
    QVERIFY(writeFile(local + QStringLiteral("/bin/other"), "#!/bin/sh\n"));
    QVERIFY(writeFile(local + QStringLiteral("/share/applications/other.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-other;\n"));
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkCyan);
    QVERIFY(QDir().mkpath(local + QStringLiteral("/share/icons/hicolor/48x48/apps")));
    QVERIFY(icon.save(local + QStringLiteral("/share/icons/hicolor/48x48/apps/other.png")));
    int code = 0;
    QString out = run(QStringLiteral("update-desktop-database"), {local + QStringLiteral("/share/applications")}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    out = run(QStringLiteral("gtk-update-icon-cache"), {QStringLiteral("-q"), QStringLiteral("-t"),
                                                        local + QStringLiteral("/share/icons/hicolor")}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(QFile::exists(local + QStringLiteral("/share/icons/hicolor/icon-theme.cache")));
    const QString localBefore = listing(local);
    QCOMPARE(listing(opt), QStringLiteral("absent"));

    // tools/install.sh or tools/uninstall.sh for a prefix.
    auto command = [&](const char *script, const QString &prefix) {
        QProcessEnvironment env = commandEnvironment();
        env.insert(QStringLiteral("PREFIX"), prefix);
        return run(sourceDir + QStringLiteral("/tools/") + QLatin1String(script), {}, &code, env);
    };
    auto install = [&](const QString &prefix) { return command("install.sh", prefix); };
    auto uninstall = [&](const QString &prefix) { return command("uninstall.sh", prefix); };
    out = install(local);
    QVERIFY2(code == 0, qPrintable(out));
    // Neither of the desktop's nor of the shell's folders: it says what to add.
    QVERIFY2(out.contains(QStringLiteral("export XDG_DATA_DIRS=%1/share:").arg(local)), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("export PATH=%1/bin:").arg(local)), qPrintable(out));
    QVERIFY2(!out.contains(QLatin1String("Start it from the menu")), qPrintable(out));
    QVERIFY(QFileInfo(local + QStringLiteral("/bin/vesk")).isExecutable());
    out = install(opt);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(QFileInfo(opt + QStringLiteral("/bin/vesk")).isExecutable());
    QVERIFY(QFile::exists(opt + QStringLiteral("/share/icons/hicolor/icon-theme.cache")));
    // The list is the installer's, for nobody else to change.
    const QString list = opt + QStringLiteral("/lib/vesk/install.list");
    QCOMPARE(ownerOf(list), geteuid());
    QCOMPARE(QFileInfo(list).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    out = install(local);
    QVERIFY2(code == 0, qPrintable(out));

    out = uninstall(local);
    QVERIFY2(code == 0, qPrintable(out));
    QCOMPARE(listing(local), localBefore);
    out = uninstall(opt);
    QVERIFY2(code == 0, qPrintable(out));
    QCOMPARE(listing(opt), QStringLiteral("absent"));
    // Nothing left to remove.
    uninstall(opt);
    QCOMPARE(code, 1);
}

// A user's build folder holding a link, planted at every file the install
// writes there, to a file of root's: root's install through the install
// command, as under sudo, writes nothing in the build folder (the staging
// is the user's, who may not write root's files), and root's plain
// install of another user's build stops before writing; root's files stay
// as they were. Without the links the command installs as root.
void tst_installation::plantedLinksInTheBuildFolder()
{
    QString why;
    const passwd *user = otherUser(&why);
    if (!user)
        QSKIP(qPrintable(why));
    const uid_t uid = user->pw_uid;
    // The files the install writes into the build folder: those that change
    // when root installs its own build.
    auto snapshot = [this] {
        QHash<QString, QString> files;
        for (QDirIterator it(buildDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            struct stat entry{};
            ::lstat(QFile::encodeName(path).constData(), &entry);
            files.insert(path, QStringLiteral("%1 %2 %3").arg(entry.st_ino).arg(entry.st_size).arg(entry.st_mtim.tv_nsec
                                                                                                  + entry.st_mtim.tv_sec * 1000000000LL));
        }
        return files;
    };
    const QHash<QString, QString> before = snapshot();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcessEnvironment staged = commandEnvironment();
    staged.insert(QStringLiteral("DESTDIR"), scratch.filePath(QStringLiteral("stage")));
    int code = 0;
    QString out = run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"), prefix},
                      &code, staged);
    QVERIFY2(code == 0, qPrintable(out));
    const QHash<QString, QString> after = snapshot();
    QStringList written;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            written << it.key() << it.key() + QStringLiteral(".tmp");
    QVERIFY2(written.contains(buildDir + QStringLiteral("/install_manifest.txt")), qPrintable(written.join('\n')));

    // Root's files, in a folder only root may enter.
    const QString roots = scratch.filePath(QStringLiteral("root-only"));
    QVERIFY(QDir().mkpath(roots));
    QVERIFY(QFile::setPermissions(roots, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const BuildLent lent(buildDir, sourceDir, uid);
    // Taken away again whatever comes of the test: the links, and what
    // was there before them.
    struct Unplant {
        QStringList links;
        ~Unplant()
        {
            for (const QString &link : links)
                if (QFileInfo(link).isSymLink())
                    QFile::remove(link);
        }
    } unplant;
    QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(uid).arg(user->pw_gid), buildDir},
                &code).isEmpty()
            && code == 0);
    QStringList targets;
    for (int i = 0; i < written.size(); ++i) {
        const QString target = roots + QStringLiteral("/file%1").arg(i);
        QVERIFY(writeFile(target, "root's own file\n"));
        targets << target;
        QFile::remove(written.at(i));
        QVERIFY2(QFile::link(target, written.at(i)), qPrintable(written.at(i)));
        unplant.links << written.at(i);
        QCOMPARE(::lchown(QFile::encodeName(written.at(i)).constData(), uid, user->pw_gid), 0);
    }
    const QString rootsBefore = listing(roots);
    auto buildIsTheUsers = [&] {
        for (QDirIterator it(buildDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            struct stat entry{};
            ::lstat(QFile::encodeName(path).constData(), &entry);
            if (entry.st_uid != uid)
                return path;
        }
        return QString();
    };

    // Root's plain install of the user's build: refused, nothing written.
    out = run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"),
                                        scratch.filePath(QStringLiteral("plain"))},
              &code, commandEnvironment());
    QVERIFY2(code != 0 && out.contains(QLatin1String("is another user's")), qPrintable(out));
    QCOMPARE(listing(roots), rootsBefore);
    QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("plain"))));

    // The install command through sudo: the user stages, and writes
    // through the links as the user, which root's files refuse.
    QProcessEnvironment env = commandEnvironment();
    env.insert(QStringLiteral("SUDO_USER"), QString::fromLocal8Bit(user->pw_name));
    env.insert(QStringLiteral("SUDO_UID"), QString::number(uid));
    env.insert(QStringLiteral("SUDO_GID"), QString::number(user->pw_gid));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/root"));
    const QString viaSudo = scratch.filePath(QStringLiteral("sudo"));
    env.insert(QStringLiteral("PREFIX"), viaSudo);
    out = run(sourceDir + QStringLiteral("/tools/install.sh"), {}, &code, env);
    QCOMPARE(listing(roots), rootsBefore);
    QVERIFY2(buildIsTheUsers().isEmpty(), qPrintable(buildIsTheUsers() + QLatin1Char('\n') + out));
    for (const QString &link : std::as_const(unplant.links))
        QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(link));

    // Without the links, the same command installs, root's files in
    // root's prefix, and still nothing of root's in the build folder.
    for (const QString &link : std::as_const(unplant.links))
        QFile::remove(link);
    out = run(sourceDir + QStringLiteral("/tools/install.sh"), {}, &code, env);
    QVERIFY2(code == 0, qPrintable(out));
    QCOMPARE(ownerOf(viaSudo + QStringLiteral("/bin/vesk")), uid_t(0));
    QCOMPARE(ownerOf(viaSudo + QStringLiteral("/lib/vesk/install.list")), uid_t(0));
    QVERIFY2(buildIsTheUsers().isEmpty(), qPrintable(buildIsTheUsers()));
    env.insert(QStringLiteral("PREFIX"), viaSudo);
    out = run(sourceDir + QStringLiteral("/tools/uninstall.sh"), {}, &code, env);
    QVERIFY2(code == 0, qPrintable(out));
    QCOMPARE(listing(viaSudo), QStringLiteral("absent"));
}

// Once the first window has been painted, every window carries the pen,
// the menu entry's icon; none has it before (the start does not pay for it).
void tst_installation::windowIcon()
{
    QVERIFY(QApplication::windowIcon().isNull());
    QWidget window;
    window.resize(200, 100);
    LateWindowIcon::giveAfterFirstPaint(&window);
    QCoreApplication::processEvents();
    QVERIFY(QApplication::windowIcon().isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(!QApplication::windowIcon().isNull());
    const QImage expected = QImage(QStringLiteral(":/img/img/pen.ico")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(expected.size(), QSize(96, 96));
    QCOMPARE(window.windowIcon().pixmap(96).toImage().convertToFormat(QImage::Format_ARGB32), expected);
    QWidget later;
    QVERIFY(!later.windowIcon().isNull());
}

void tst_installation::officeForTheDesktop_data()
{
    QTest::addColumn<QString>("handler"); // the desktop's default for Word and Excel files
    QTest::addColumn<bool>("declared");   // a desktop file of that name is there, taking both types
    QTest::addColumn<bool>("office");     // the run command installs LibreOffice with windows
    QTest::newRow("no handler") << "" << false << true;
    QTest::newRow("another office") << "someoffice.desktop" << true << false;
    QTest::newRow("LibreOffice without windows") << "libreoffice-writer.desktop" << true << true;
}

// What the package step would install (its dry run), for a desktop's
// handlers of Word and Excel files: LibreOffice with windows only where
// nothing shows them, LibreOffice's window-less packages counted as
// nothing; the test command keeps whichever flavour is there.
void tst_installation::officeForTheDesktop()
{
    QFETCH(QString, handler);
    QFETCH(bool, declared);
    QFETCH(bool, office);
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QFAIL("xdg-mime is missing: tools/deps.sh installs it (xdg-utils)");
    if (office && packageInstalled("libreoffice-core"))
        QSKIP("LibreOffice with windows is installed here: nothing is left to install");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString types = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
                                         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;");
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/share/applications"))));
    if (!handler.isEmpty()) {
        QFile defaults(home.filePath(QStringLiteral(".config/mimeapps.list")));
        QVERIFY(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\n");
        for (const QString &type : types.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            defaults.write((type + QLatin1Char('=') + handler + QLatin1Char('\n')).toUtf8());
    }
    if (declared) {
        QFile entry(home.filePath(QStringLiteral(".local/share/applications/") + handler));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Office\nExec=true %f\nMimeType=" + types + "\n").toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("SUDO_USER"));
    env.insert(QStringLiteral("VESK_DEPS_DRY_RUN"), QStringLiteral("1"));
    const QString deps = sourceDir + QStringLiteral("/tools/deps.sh");
    int code = 0;
    const QString forRun = run(deps, {QStringLiteral("run")}, &code, env);
    QVERIFY2(code == 0, qPrintable(forRun));
    QCOMPARE(forRun.contains(QLatin1String("would install: libreoffice-writer")), office);
    // (What the windowed packages would replace is named, to be asked.)
    static const QRegularExpression installsNoGui(QStringLiteral("would install:[^\n]*nogui"));
    QVERIFY2(!forRun.contains(installsNoGui), qPrintable(forRun));
    // The test command: either flavour will do, so one already there stays.
    const QString forTests = run(deps, {}, &code, env);
    QVERIFY2(code == 0, qPrintable(forTests));
    const bool either = packageInstalled("libreoffice-writer") || packageInstalled("libreoffice-writer-nogui");
    QCOMPARE(forTests.contains(QLatin1String("libreoffice-writer")), !either);
}

void tst_installation::packageStepWithoutTerminal_data()
{
    QTest::addColumn<QString>("replace"); // VESK_REPLACE_PACKAGES
    QTest::addColumn<bool>("installed");  // the windowed LibreOffice is installed
    QTest::newRow("not asked") << "" << false;
    QTest::newRow("said yes") << "1" << true;
}

// The run command's package step where the desktop shows no Word file and
// the window-less LibreOffice is there: installing the windowed one would
// remove it. Without a terminal to ask (standard input is a pipe here)
// nothing is installed, unless the variable says yes. The package tool is
// a stand-in that keeps a log and simulates with the real one.
void tst_installation::packageStepWithoutTerminal()
{
    QFETCH(QString, replace);
    QFETCH(bool, installed);
    if (geteuid() != 0)
        QSKIP("the package step asks for sudo first when not root");
    if (packageInstalled("libreoffice-core"))
        QSKIP("LibreOffice with windows is installed here: nothing is left to replace");
    const QString windowed = run(QStringLiteral("apt-get"),
                                 {QStringLiteral("-s"), QStringLiteral("install"), QStringLiteral("--no-install-recommends"),
                                  QStringLiteral("libreoffice-writer"), QStringLiteral("libreoffice-calc")});
    if (!windowed.contains(QLatin1String("\nRemv ")))
        QSKIP("installing LibreOffice with windows replaces nothing here");
    QTemporaryDir tools, home;
    QVERIFY(tools.isValid() && home.isValid());
    const QString log = tools.filePath(QStringLiteral("apt.log"));
    const QString real = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
    QVERIFY(writeFile(tools.filePath(QStringLiteral("apt-get")),
                      QStringLiteral("#!/bin/sh\ncase \" $* \" in *\" -s \"*) exec %1 \"$@\" ;; esac\n"
                                     "echo \"$*\" >>%2\n")
                          .arg(real, log)
                          .toUtf8()));
    QVERIFY(QFile::setPermissions(tools.filePath(QStringLiteral("apt-get")), QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment env = commandEnvironment();
    env.insert(QStringLiteral("PATH"), tools.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("VESK_DEPS_DRY_RUN"));
    if (!replace.isEmpty())
        env.insert(QStringLiteral("VESK_REPLACE_PACKAGES"), replace);
    int code = 0;
    const QString out = run(sourceDir + QStringLiteral("/tools/deps.sh"), {QStringLiteral("run")}, &code, env);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Installing them removes: ")) && out.contains(QLatin1String("-nogui")),
             qPrintable(out));
    QFile calls(log);
    const QByteArray logged = calls.open(QIODevice::ReadOnly) ? calls.readAll() : QByteArray();
    QCOMPARE(logged.contains("install -y"), installed);
    if (!installed)
        QVERIFY2(out.contains(QLatin1String("nothing is replaced (VESK_REPLACE_PACKAGES=1")), qPrintable(out));
}

// The repository tracks none of the files the program makes where it runs;
// the check that the test command makes first names them when it does, and
// the test command stops there.
void tst_installation::noTrackedFileIsTheProgramsOwn()
{
    const QString check = sourceDir + QStringLiteral("/tools/trackedData.sh");
    int code = 0;
    if (QFileInfo::exists(sourceDir + QStringLiteral("/.git"))) {
        const QString out = run(check, {}, &code);
        QVERIFY2(code == 0, qPrintable(out));
    }
    QTemporaryDir repo;
    QVERIFY(repo.isValid());
    for (const char *name : {"README.md", "Vesk.ini", ".img/logo.png", "tests/fixtures/.img/c.png", "tests/Vesk.dat"})
        QVERIFY(writeFile(repo.filePath(QLatin1String(name)), "x\n"));
    auto git = [&](const QStringList &args) {
        return run(QStringLiteral("git"), QStringList{QStringLiteral("-C"), repo.path(), QStringLiteral("-c"),
                                                     QStringLiteral("user.name=T"), QStringLiteral("-c"),
                                                     QStringLiteral("user.email=t@example.org")}
                                              + args,
                   &code);
    };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    QCOMPARE(code, 0);
    git({QStringLiteral("add"), QStringLiteral("-f"), QStringLiteral(".")});
    QCOMPARE(code, 0);
    const QString out = run(check, {repo.path()}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains(QLatin1String("\nVesk.ini\n")) && out.contains(QLatin1String("\n.img/logo.png\n")),
             qPrintable(out));
    // A test's own fixtures below the top are no data of the program's.
    QVERIFY2(!out.contains(QLatin1String("tests/")), qPrintable(out));

    // The test command there stops before it builds anything.
    QVERIFY(QDir(repo.path()).mkpath(QStringLiteral("tools")));
    for (const char *script : {"tools/test.sh", "tools/asUser.sh", "tools/trackedData.sh"})
        QVERIFY(QFile::copy(sourceDir + QLatin1Char('/') + QLatin1String(script), repo.filePath(QLatin1String(script))));
    QProcessEnvironment env = commandEnvironment();
    env.remove(QStringLiteral("BUILD_DIR"));
    const QString tested = run(repo.filePath(QStringLiteral("tools/test.sh")), {}, &code, env);
    QCOMPARE(code, 1);
    QVERIFY2(tested.contains(QLatin1String("\nVesk.ini\n")), qPrintable(tested));
    QVERIFY(!QFileInfo::exists(repo.filePath(QStringLiteral("build"))));
}

QString tst_installation::treeStatus() const
{
    return run(QStringLiteral("git"), {QStringLiteral("-C"), sourceDir, QStringLiteral("status"), QStringLiteral("--porcelain"),
                                       QStringLiteral("--ignored")});
}

QString tst_installation::runInTree(const QString &home, int *code)
{
    QProcessEnvironment env = commandEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VESK_SITE_URL"), server.url());
    env.insert(QStringLiteral("VESK_FIRST_PAINT_PROBE"), QStringLiteral("1"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    QProcess script;
    script.setProcessEnvironment(env);
    // Where a developer types it: the tree itself.
    script.setWorkingDirectory(sourceDir);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(sourceDir + QStringLiteral("/tools/run.sh"), QStringList());
    if (!script.waitForFinished(240000))
        script.kill();
    *code = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    return QString::fromLocal8Bit(script.readAll());
}

// The run command started in the source tree starts the program in ~/Vesk,
// says so, and leaves the tree as git saw it (clean in a fresh clone).
void tst_installation::runCommandLeavesTheTreeAlone()
{
    if (!QFileInfo::exists(sourceDir + QStringLiteral("/.git")))
        QSKIP("the source tree is no git checkout");
    const QString before = treeStatus();
    QTemporaryDir home;
    QVERIFY(home.isValid());
    int code = 0;
    const QString out = runInTree(home.path(), &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Vesk keeps its data in %1/Vesk").arg(home.path())), qPrintable(out));
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Vesk/Vesk.dat"))));
    QCOMPARE(treeStatus(), before);
}

// A database that an earlier run command left in the source tree, with its
// settings, its documents' folders and its objects' template folders,
// moves into the data folder, with a message; a folder of the tree's own
// that bears an object's name stays. Skipped where the tree holds such
// files already: they may be someone's data.
void tst_installation::runCommandMovesDataOutOfTheTree()
{
    if (!QFileInfo::exists(sourceDir + QStringLiteral("/.git")))
        QSKIP("the source tree is no git checkout");
    const QStringList planted{"Vesk.dat", "Vesk.ini", ".img", ".doc", ".txt", "Order"};
    for (const QString &name : planted)
        if (QFileInfo::exists(sourceDir + QLatin1Char('/') + name))
            QSKIP(qPrintable(QStringLiteral("the source tree holds %1 of its own").arg(name)));
    const QString before = treeStatus();
    struct Unplant {
        QString tree;
        QStringList names;
        ~Unplant()
        {
            for (const QString &name : names) {
                QFile::remove(tree + QLatin1Char('/') + name);
                QDir(tree + QLatin1Char('/') + name).removeRecursively();
            }
        }
    } unplant{sourceDir, planted};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("planted"));
        db.setDatabaseName(sourceDir + QStringLiteral("/Vesk.dat"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE struct (xml TEXT)")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO struct VALUES (?)")));
        q.addBindValue(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DB><OO nid=\"3\">"
            "<O id=\"1\" n=\"Order\" s=\"1\" ieb=\"0\" ldr=\"1:1\" lp=\"1\" t_d=\"0:Main\"><FF nid=\"2\">"
            "<F id=\"1\" t=\"1\" tab=\"0\" n=\"Number\" l=\"1\"/></FF></O>"
            "<O id=\"2\" n=\"tools\" s=\"1\" ieb=\"0\" ldr=\"1:1\" lp=\"1\" t_d=\"0:Main\"><FF nid=\"2\">"
            "<F id=\"1\" t=\"1\" tab=\"0\" n=\"Name\" l=\"1\"/></FF></O>"
            "</OO><CC></CC></DB>"));
        QVERIFY(q.exec());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("planted"));
    QVERIFY(writeFile(sourceDir + QStringLiteral("/Vesk.ini"), "[Design]\nLanguage=English\n"));
    QVERIFY(writeFile(sourceDir + QStringLiteral("/.img/logo.png"), "png"));
    QVERIFY(writeFile(sourceDir + QStringLiteral("/Order/Invoice.html"), "<p>[Order.Number]</p>"));
    const QString toolsBefore = listing(sourceDir + QStringLiteral("/tools"));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    int code = 0;
    const QString out = runInTree(home.path(), &code);
    QVERIFY2(code == 0, qPrintable(out));
    const QString data = home.filePath(QStringLiteral("Vesk"));
    QVERIFY2(out.contains(QStringLiteral("moved into %1: ").arg(data)), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Left in %1 ").arg(sourceDir)) && out.contains(QLatin1String("tools/")),
             qPrintable(out));
    QCOMPARE(treeStatus(), before);
    QCOMPARE(listing(sourceDir + QStringLiteral("/tools")), toolsBefore);
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/tools")));
    QFile template_(data + QStringLiteral("/Order/Invoice.html"));
    QVERIFY(template_.open(QIODevice::ReadOnly));
    QCOMPARE(template_.readAll(), QByteArray("<p>[Order.Number]</p>"));
    QVERIFY(QFile::exists(data + QStringLiteral("/.img/logo.png")));
    QCOMPARE(QSettings(data + QStringLiteral("/Vesk.ini"), QSettings::IniFormat).value("Design/Language").toString(),
             QStringLiteral("English"));
    // The program opened the database moved: the structure is there.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("moved"));
    db.setDatabaseName(data + QStringLiteral("/Vesk.dat"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT xml FROM struct")) && q.next());
        QVERIFY(q.value(0).toString().contains(QLatin1String("n=\"Order\"")));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("moved"));
}

VESK_TEST_MAIN(tst_installation)
#include "tst_installation.moc"
