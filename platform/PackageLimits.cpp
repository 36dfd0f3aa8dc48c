#include "PackageLimits.h"

#include <QFile>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Read_Unreadable;
    const qint64 bound = current().fileBytes;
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
