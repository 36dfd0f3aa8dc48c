#include "bridgeFailureText.h"

#include "Translator.h"

#include <QDir>

QString bridgeFailureText(LibreOfficeBridge::Failure failure, bool opening, const QString &path,
                          const Translator *translator)
{
    auto t = [translator](const char *key) {
        const QString k = QString::fromUtf8(key);
        return translator ? translator->translate(k) : k;
    };
    const QString shown = QDir::toNativeSeparators(path);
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
    case LibreOfficeBridge::NoFailure:
    case LibreOfficeBridge::NoProfile:
    case LibreOfficeBridge::Failed:
        break;
    }
    return QString();
}
