#include "PackageLimits.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PackageLimits &active()
{
    static PackageLimits limits;
    return limits;
}

} // namespace

const PackageLimits &PackageLimits::current()
{
    return active();
}

void PackageLimits::set(const PackageLimits &limits)
{
    active() = limits;
}

void PackageLimits::reset()
{
    active() = PackageLimits();
}

PackageLimits::Read PackageLimits::readFile(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    QFile file;
    if (!openRegular(file, path))
        return Read_Unreadable;
    return readOpened(file, current().fileBytes, bytes);
}

PackageLimits::Read PackageLimits::readOpened(QFile &file, qint64 bound, QByteArray *bytes)
{
    bytes->clear();
    // The size a file claims is checked first; then it is read only to one
    // byte past that size (it may grow while it is read).
    if (file.size() > bound)
        return Read_TooLarge;
    *bytes = file.read(file.size() + 1);
    while (bytes->size() <= bound && !file.atEnd() && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(qMin<qint64>(bound + 1 - bytes->size(), qint64(1) << 20));
        if (more.isEmpty())
            break;
        bytes->append(more);
    }
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        return Read_Unreadable;
    }
    if (bytes->size() > bound) {
        bytes->clear();
        return Read_TooLarge;
    }
    return Read_Ok;
}

bool PackageLimits::openRegular(QFile &file, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st{};
    // Looked at before it is opened: opening some devices does something.
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Opened without waiting, and looked at again: what stands at the name
    // may have changed in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
