#include "bridgeFailureText.h"

#include "Translator.h"
#include "shownName.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the profiles' base folder is none of ours, as the box says it: a
// link, the system's reason it cannot be read or made, or that it is not
// a folder of this user's.
template<class T>
QString profileBaseProblem(const T &t)
{
    const QByteArray base = QFile::encodeName(LibreOfficeBridge::profileBase());
    struct stat st {};
    int error = 0;
    if (::lstat(base.constData(), &st) != 0)
        error = errno;
    else if (S_ISLNK(st.st_mode))
        return t("the folder is a link");
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (st.st_uid != ::geteuid())
        error = EPERM;
    else
        error = EBUSY; // ours, yet every profile in it is taken or cannot be made
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString bridgeFailureText(LibreOfficeBridge::Failure failure, bool opening, const QString &path,
                          const Translator *translator)
{
    auto t = [translator](const char *key) {
        const QString k = QString::fromUtf8(key);
        return translate(translator, k);
    };
    const QString shown = shownPath(path);
    const QString seconds = QString::number(LibreOfficeBridge::timeoutSeconds(LibreOfficeBridge::timeout()));
    switch (failure) {
    case LibreOfficeBridge::NotInstalled:
        if (!opening)
            break; // it was there for the opening
        return t("Opening %1 needs LibreOffice, which is not installed.").arg(shown);
    case LibreOfficeBridge::TimedOut:
        return (opening ? t("LibreOffice did not answer within %2 seconds while opening %1.")
                        : t("LibreOffice did not answer within %2 seconds while saving %1."))
            .arg(shown, seconds);
    case LibreOfficeBridge::NoProfile:
        return t("LibreOffice needs a private profile folder in %1 and cannot have one there: %2")
            .arg(shownPath(LibreOfficeBridge::profileBase()), profileBaseProblem(t));
    case LibreOfficeBridge::NoFailure:
    case LibreOfficeBridge::Failed:
        break;
    }
    return QString();
}
