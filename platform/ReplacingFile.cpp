#include "ReplacingFile.h"
#include "ProcessMark.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kPrefix = ".~vesk-";

QString randomPart()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return text;
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path) : m_path(path) {}

ReplacingFile::~ReplacingFile()
{
    cancel();
}

bool ReplacingFile::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool ReplacingFile::open()
{
    if (!m_temporary.isEmpty())
        return fail(QStringLiteral("already open"));
    const QFileInfo info(m_path);
    // The suffix stays: LibreOffice and the office layers go by it.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QDir dir = info.dir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Marked with this process's id: a copy left by a killed writer is
        // known by it (ProcessMark::removeLeftovers).
        m_file.setFileName(dir.filePath(ProcessMark::prefix() + randomPart() + suffix));
        // NewOnly: never a file or a link that is already there.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_temporary = m_file.fileName();
            // A file replaced keeps its rights (a private document stays private).
            struct stat old {};
            if (::lstat(QFile::encodeName(m_path).constData(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(m_file.handle(), old.st_mode & 07777);
            return true;
        }
        const QFileInfo at(m_file.fileName());
        if (!at.exists() && !at.isSymLink())
            return fail(m_file.errorString());
    }
    return fail(QStringLiteral("no free name beside %1").arg(m_path));
}

bool ReplacingFile::write(const QByteArray &bytes)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("not open"));
    qint64 done = m_file.write(bytes);
    // A short write (a full disk) sets no reason: the rest, written again,
    // fails with the system's.
    while (done >= 0 && done < bytes.size()) {
        const qint64 more = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (more <= 0)
            return fail(m_file.errorString());
        done += more;
    }
    if (done != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool ReplacingFile::close()
{
    if (!m_error.isEmpty())
        return false;
    if (m_temporary.isEmpty() || m_committed)
        return fail(QStringLiteral("not open"));
    if (!m_file.isOpen())
        return true;
    bool ok = m_file.flush();
    // On disk before the name points at it: a power cut leaves the old
    // file or the new one, never an empty one.
    if (ok && ::fsync(m_file.handle()) != 0 && errno != EINVAL)
        ok = false;
    const QString why = ok ? QString() : m_file.errorString();
    m_file.close();
    if (!ok || m_file.error() != QFileDevice::NoError)
        return fail(why.isEmpty() ? m_file.errorString() : why);
    return true;
}

bool ReplacingFile::finishRename(int result)
{
    if (result != 0)
        return fail(QStringLiteral("cannot rename %1 to %2: %3").arg(m_temporary, m_path, lastError()));
    m_committed = true;
    m_temporary.clear();
    return true;
}

bool ReplacingFile::commit()
{
    if (!close())
        return false;
    return finishRename(std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()));
}

bool ReplacingFile::commitIfFree()
{
    m_taken = false;
    if (!close())
        return false;
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_path);
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a hard link fails the same way
        // when the name is taken.
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result != 0 && errno == EEXIST) {
        m_taken = true;
        return false;
    }
    return finishRename(result);
}

void ReplacingFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

bool ReplacingFile::write(const QString &path, const QByteArray &bytes, QString *error)
{
    ReplacingFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool ReplacingFile::isTemporaryName(const QString &fileName)
{
    return fileName.startsWith(QLatin1String(kPrefix));
}
