#include "LibreOfficeBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString &profileOverride()
{
    static QString dir;
    return dir;
}

QString &programOverride()
{
    static QString program;
    return program;
}

int &timeoutOverride()
{
    static int ms = 120000;
    return ms;
}

// The default profile this program holds, with the lock that keeps other
// programs off it until this one ends.
struct HeldProfile
{
    QString dir;
    std::unique_ptr<QLockFile> lock;
};

HeldProfile &heldProfile()
{
    static HeldProfile held;
    return held;
}

QString resolvedProgram()
{
    const QString name = LibreOfficeBridge::program();
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

enum class FolderState { Private, Missing, Foreign };

// Private: a real folder (not a link), ours, with no rights for anyone else.
FolderState folderState(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? FolderState::Missing : FolderState::Foreign;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return FolderState::Foreign;
    return FolderState::Private;
}

// The folder at path made private to us: created owner-only when missing;
// whatever else stands there (a link, a file, a folder of another user or
// one others could write into) is removed first, never written through.
bool makePrivateFolder(const QString &path)
{
    FolderState state = folderState(path);
    if (state == FolderState::Foreign) {
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isDir())
            QFile::remove(path);
        else
            QDir(path).removeRecursively();
        state = folderState(path);
    }
    if (state == FolderState::Missing && ::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return false;
    return folderState(path) == FolderState::Private;
}

// The base folder of the profiles: the user's own, so a real folder of
// ours; rights wider than the owner's are narrowed.
bool privateBase(const QString &base)
{
    if (!QDir().mkpath(base))
        return false;
    struct stat st;
    if (::lstat(QFile::encodeName(base).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(base).constData(), 0700) != 0)
        return false;
    return folderState(base) == FolderState::Private;
}

QString defaultProfile()
{
    HeldProfile &held = heldProfile();
    const QString base = LibreOfficeBridge::profileBase();
    if (!held.dir.isEmpty()) {
        // Held already: checked again, as it may have been changed under us.
        if (privateBase(base) && makePrivateFolder(held.dir))
            return held.dir;
        return QString();
    }
    if (!privateBase(base))
        return QString();
    for (int n = 1; n <= 64; ++n) {
        const QString dir = QDir(base).filePath(QStringLiteral("lo-profile-%1").arg(n));
        auto lock = std::make_unique<QLockFile>(dir + QStringLiteral(".lock"));
        lock->setStaleLockTime(0); // held as long as the program runs: only a dead holder frees it
        if (!lock->tryLock(0))
            continue; // another running program's
        if (!makePrivateFolder(dir))
            continue;
        held.dir = dir;
        held.lock = std::move(lock);
        return dir;
    }
    return QString();
}

} // namespace

void LibreOfficeBridge::setProfileDir(const QString &dir)
{
    profileOverride() = dir;
}

QString LibreOfficeBridge::profileBase()
{
    // The program is named "Vesk" at start, so this is its CacheLocation;
    // spelt out so that every program using the bridge shares the base.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Vesk"));
}

QString LibreOfficeBridge::profileDir()
{
    if (!profileOverride().isEmpty())
        return profileOverride();
    const QString env = qEnvironmentVariable("VESK_LO_PROFILE");
    if (!env.isEmpty())
        return env;
    return defaultProfile();
}

void LibreOfficeBridge::setProgram(const QString &program)
{
    programOverride() = program;
}

QString LibreOfficeBridge::program()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString env = qEnvironmentVariable("VESK_SOFFICE");
    return env.isEmpty() ? QStringLiteral("soffice") : env;
}

void LibreOfficeBridge::setTimeout(int ms)
{
    timeoutOverride() = ms > 0 ? ms : 120000;
}

int LibreOfficeBridge::timeout()
{
    return timeoutOverride();
}

int LibreOfficeBridge::timeoutSeconds(int ms)
{
    return (ms + 999) / 1000;
}

bool LibreOfficeBridge::available()
{
    return !resolvedProgram().isEmpty();
}

QString LibreOfficeBridge::outputPath(const QString &file, const QString &format, const QString &outDir)
{
    const QString extension = format.section(QLatin1Char(':'), 0, 0);
    return QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + extension);
}

bool LibreOfficeBridge::convert(const QStringList &files, const QString &format, const QString &outDir,
                                QString *error, int timeoutMs, Failure *failure)
{
    auto fail = [error, failure](Failure kind, const QString &why) {
        if (error)
            *error = why;
        if (failure)
            *failure = kind;
        return false;
    };
    if (failure)
        *failure = NoFailure;
    if (timeoutMs < 0)
        timeoutMs = timeout();
    const QString exe = resolvedProgram();
    if (exe.isEmpty())
        return fail(NotInstalled, QStringLiteral("soffice was not found"));
    if (files.isEmpty())
        return true;
    QDir().mkpath(outDir);
    const QString profile = profileDir();
    if (profile.isEmpty())
        return fail(NoProfile, QStringLiteral("no private LibreOffice profile folder in ") + profileBase());
    QDir().mkpath(profile);

    QStringList args;
    args << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QFileInfo(profile).absoluteFilePath()).toString()
         << QStringLiteral("--headless") << QStringLiteral("--norestore") << QStringLiteral("--nolockcheck")
         << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << QFileInfo(outDir).absoluteFilePath();
    QStringList expected;
    for (const QString &file : files) {
        // "--" is not understood by soffice; a name starting with "-" is
        // made a path so that it is never read as an option.
        args << QFileInfo(file).absoluteFilePath();
        expected << outputPath(file, format, outDir);
        QFile::remove(expected.last()); // a stale result must not pass for a new one
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // soffice is a script starting the office in a child: a process group
    // of its own lets the time-out stop them all.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(exe, args);
    if (!process.waitForStarted(30000))
        return fail(Failed, QStringLiteral("soffice did not start: ") + process.errorString());
    const pid_t group = pid_t(process.processId());

    QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Short waits with the loop turning in between: the caller's
        // progress overlay keeps painting, input is held back.
        if (!process.waitForFinished(50))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        output += process.readAll();
    }
    if (process.state() != QProcess::NotRunning) {
        ::kill(-group, SIGKILL);
        process.kill();
        process.waitForFinished(5000);
        output += process.readAll();
        return fail(TimedOut, QStringLiteral("soffice did not finish in %1 s and was stopped; its output: %2")
                                  .arg(QString::number(timeoutSeconds(timeoutMs)), QString::fromLocal8Bit(output)));
    }
    // What the script left running in its group (an office still holding
    // the profile) goes with it, however it ended.
    ::kill(-group, SIGKILL);
    output += process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(Failed, QStringLiteral("soffice failed (%1): %2")
                                .arg(QString::number(process.exitCode()), QString::fromLocal8Bit(output)));
    QStringList missing;
    for (const QString &path : std::as_const(expected))
        if (!QFileInfo::exists(path))
            missing << QFileInfo(path).fileName();
    if (!missing.isEmpty())
        return fail(Failed, QStringLiteral("soffice made no %1; its output: %2")
                                .arg(missing.join(QStringLiteral(", ")), QString::fromLocal8Bit(output)));
    return true;
}
