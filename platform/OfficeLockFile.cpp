#include "OfficeLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <optional>
#include <utility>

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

// The folder a profile key names, as the device and inode it reaches
// through any links: an office writes its lock with the profile's resolved
// path while its command line or environment may name it through a link.
// Nothing when it is no absolute path of a folder that exists.
std::optional<std::pair<dev_t, ino_t>> folderIdentity(const QString &key)
{
    if (!key.startsWith(QLatin1Char('/')))
        return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(key).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(kMaxLockBytes);
}

// A process's environment is at most a few hundred kilobytes (the kernel
// bounds what a program is started with).
constexpr qint64 kMaxEnvironBytes = 4 * 1024 * 1024;

// The default profile folder of an office started with the environment in
// /proc/<pid>/environ; empty when it cannot be known (the file does not
// read, names an XDG_CONFIG_HOME that is no folder here, or no absolute HOME).
QString defaultProfileOf(const QString &environPath)
{
    QFile f(environPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray block = f.read(kMaxEnvironBytes + 1);
    if (block.size() > kMaxEnvironBytes)
        return QString();
    QByteArray config, home;
    for (const QByteArray &entry : block.split('\0')) {
        if (entry.startsWith("XDG_CONFIG_HOME="))
            config = entry.mid(16);
        else if (entry.startsWith("HOME="))
            home = entry.mid(5);
    }
    // The office takes XDG_CONFIG_HOME as it stands when that folder
    // exists, relative or not, and else HOME's: one not an existing folder
    // from here leaves its profile unknown.
    QString folder;
    if (!config.isEmpty()) {
        folder = QFile::decodeName(config);
        if (!config.startsWith('/') || !QFileInfo(folder).isDir())
            return QString();
    } else if (home.startsWith('/'))
        folder = QFile::decodeName(home) + QStringLiteral("/.config");
    else
        return QString();
    return QDir::cleanPath(folder + QStringLiteral("/libreoffice/4"));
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

bool OfficeLockFile::profileInUse(const QString &profileUrl)
{
    const QString wanted = profileKey(profileUrl);
    const auto wantedFolder = folderIdentity(wanted);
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
        // An office that has ended but is not yet reaped holds nothing (and
        // its environment reads empty).
        const QByteArray stat = readSmall(proc.filePath(entry + QStringLiteral("/stat")));
        const QByteArray state = stat.mid(stat.lastIndexOf(')') + 1).trimmed().left(1);
        if (state == "Z" || state == "X")
            continue;
        QString profile;
        const QByteArray cmdline = readSmall(proc.filePath(entry + QStringLiteral("/cmdline")));
        const QByteArray option = "-env:UserInstallation=";
        for (const QByteArray &arg : cmdline.split('\0'))
            if (arg.startsWith(option))
                profile = profileKey(QString::fromLocal8Bit(arg.mid(option.size())));
        if (profile.isEmpty())
            profile = defaultProfileOf(proc.filePath(entry + QStringLiteral("/environ")));
        // An office whose profile is not known may hold any lock; so may
        // one when either profile folder cannot be found from here.
        if (profile.isEmpty() || profile == wanted)
            return true;
        const auto officeFolder = folderIdentity(profile);
        if (!wantedFolder || !officeFolder || *officeFolder == *wantedFolder)
            return true;
    }
    return false;
}
