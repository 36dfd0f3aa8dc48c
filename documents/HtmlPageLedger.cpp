/*
 * Keeps the absolute paths of pages handed to the browser as one string list under
 * Pages/HandedToBrowser in the settings file. leaveForNextStart adds one path at a time;
 * removeLeftPages deletes the listed files and clears the list.
 */
#include "HtmlPageLedger.h"

#include "HtmlPage.h"
#include "Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const char *const kGroup = "Pages";
const char *const kKey = "HandedToBrowser";
}

void HtmlPageLedger::leaveForNextStart(const QString &pagePath)
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kGroup));
    QStringList pages = ini.value(QLatin1String(kKey)).toStringList();
    const QString path = QFileInfo(pagePath).absoluteFilePath();
    // A page noted twice keeps a single entry.
    if (!pages.contains(path))
        pages << path;
    ini.setValue(QLatin1String(kKey), pages);
}

void HtmlPageLedger::removeLeftPages()
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kGroup));
    if (!ini.contains(QLatin1String(kKey)))
        return;
    for (const QString &path : ini.value(QLatin1String(kKey)).toStringList()) {
        const QFileInfo info(path);
        // Relative paths, names not of the page form, folders and links are skipped. The key is
        // removed afterwards in every case.
        if (info.isAbsolute() && HtmlPage::isPageName(info.fileName()) && info.isFile() && !info.isSymLink())
            QFile::remove(path);
    }
    ini.remove(QLatin1String(kKey));
}
