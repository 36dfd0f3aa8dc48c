#include "LibreOfficeBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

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

QString resolvedProgram()
{
    const QString name = LibreOfficeBridge::program();
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).isExecutable() ? name : QString();
    return QStandardPaths::findExecutable(name);
}

} // namespace

void LibreOfficeBridge::setProfileDir(const QString &dir)
{
    profileOverride() = dir;
}

QString LibreOfficeBridge::profileDir()
{
    if (!profileOverride().isEmpty())
        return profileOverride();
    const QString env = qEnvironmentVariable("VESK_LO_PROFILE");
    if (!env.isEmpty())
        return env;
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QDir::temp().filePath(QStringLiteral("vesk-lo-profile-") + user);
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
                                QString *error, int timeoutMs)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString exe = resolvedProgram();
    if (exe.isEmpty())
        return fail(QStringLiteral("soffice was not found"));
    if (files.isEmpty())
        return true;
    QDir().mkpath(outDir);
    const QString profile = profileDir();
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
    process.start(exe, args);
    if (!process.waitForStarted(30000))
        return fail(QStringLiteral("soffice did not start: ") + process.errorString());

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
        process.kill();
        process.waitForFinished(5000);
        output += process.readAll();
        return fail(QStringLiteral("soffice did not finish in %1 s and was stopped; its output: %2")
                        .arg(QString::number(timeoutMs / 1000), QString::fromLocal8Bit(output)));
    }
    output += process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("soffice failed (%1): %2")
                        .arg(QString::number(process.exitCode()), QString::fromLocal8Bit(output)));
    QStringList missing;
    for (const QString &path : std::as_const(expected))
        if (!QFileInfo::exists(path))
            missing << QFileInfo(path).fileName();
    if (!missing.isEmpty())
        return fail(QStringLiteral("soffice made no %1; its output: %2")
                        .arg(missing.join(QStringLiteral(", ")), QString::fromLocal8Bit(output)));
    return true;
}
