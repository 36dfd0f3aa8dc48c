#include "OfficeLockFile.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock is one short line; a larger file is not one.
constexpr qint64 kMaxLockBytes = 64 * 1024;

QStringList lockFields(const QString &line)
{
    QStringList fields;
    QString current;
    bool escaped = false;
    for (const QChar c : line) {
        if (escaped) {
            current += c;
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (c == QLatin1Char(',')) {
            fields << current;
            current.clear();
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            current += c;
        }
    }
    fields << current;
    return fields;
}

QString thisUser()
{
    const passwd *pw = ::getpwuid(::getuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// The profile folder an URL names, as a clean path; the URL itself when it
// names no local folder.
QString profileKey(const QString &url)
{
    const QUrl u(url);
    if (u.isLocalFile())
        return QDir::cleanPath(u.toLocalFile());
    return url;
}

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(kMaxLockBytes);
}

} // namespace

OfficeLockFile::OfficeLockFile(const QString &path) : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxLockBytes)
        return;
    QString line = QString::fromUtf8(f.readAll());
    line = line.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QStringList fields = lockFields(line);
    if (fields.size() < 5)
        return;
    m_fullName = fields.at(0);
    m_user = fields.at(1);
    m_host = fields.at(2);
    m_time = fields.at(3);
    m_profileUrl = fields.at(4);
    m_readable = !m_user.isEmpty() && !m_host.isEmpty();
}

QString OfficeLockFile::holder() const
{
    return m_fullName.isEmpty() ? m_user : m_fullName;
}

bool OfficeLockFile::holderGone() const
{
    if (!m_readable || m_profileUrl.isEmpty())
        return false;
    if (m_host != QSysInfo::machineHostName() || m_user != thisUser())
        return false;
    return !profileInUse(m_profileUrl);
}

QString OfficeLockFile::defaultProfileUrl()
{
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QUrl::fromLocalFile(QDir(config).filePath(QStringLiteral("libreoffice/4"))).toString();
}

bool OfficeLockFile::profileInUse(const QString &profileUrl)
{
    const QString wanted = profileKey(profileUrl);
    const QString defaultKey = profileKey(defaultProfileUrl());
    const uid_t me = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        struct stat st {};
        if (::stat(QFile::encodeName(proc.filePath(entry)).constData(), &st) != 0 || st.st_uid != me)
            continue;
        if (readSmall(proc.filePath(entry + QStringLiteral("/comm"))).trimmed() != "soffice.bin")
            continue;
        QString profile = defaultKey;
        const QByteArray cmdline = readSmall(proc.filePath(entry + QStringLiteral("/cmdline")));
        const QByteArray option = "-env:UserInstallation=";
        for (const QByteArray &arg : cmdline.split('\0'))
            if (arg.startsWith(option))
                profile = profileKey(QString::fromLocal8Bit(arg.mid(option.size())));
        if (profile == wanted)
            return true;
    }
    return false;
}
