/*
 * A table from class name to its "CurVer" value, filled through setCurVer, backs both version
 * queries: each looks its class up and reads the number with parseCurVer, giving -1 when the class
 * is not registered. Excel's query falls back to 16 when it finds no version above 0.
 */
#include "OfficeVersions.h"

#include <QHash>

namespace {
QHash<QString, QString> &registered()
{
    static QHash<QString, QString> classes;
    return classes;
}

int probe(const QString &className)
{
    const auto it = registered().constFind(className);
    if (it == registered().constEnd())
        return -1;
    // The "CurVer" group is always supplied here, so only the value decides: "Word.Application.12"
    // gives 12.
    return OfficeVersions::parseCurVer({QStringLiteral("CurVer")}, it.value());
}
}

int OfficeVersions::parseCurVer(const QStringList &childGroups, const QString &curVerValue)
{
    if (!childGroups.contains(QStringLiteral("CurVer"), Qt::CaseInsensitive))
        return -1;
    const QStringList parts = curVerValue.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return -1;
    bool ok = false;
    const int version = parts.at(2).toInt(&ok, 10);
    // A non-numeric third part, such as "Word.Application.x", gives 0 rather than -1.
    return ok ? version : 0;
}

int OfficeVersions::wordVersion()
{
    return probe(QStringLiteral("Word.Application"));
}

int OfficeVersions::excelVersion()
{
    // The .xlsx backend of the Excel layer is built in: it reads and writes
    // what a version 16 spreadsheet does (.xls through LibreOffice).
    const int registered = probe(QStringLiteral("Excel.Application"));
    // A class registered with value 0, or not registered at all (-1), still yields 16.
    return registered > 0 ? registered : 16;
}

void OfficeVersions::setCurVer(const QString &className, const QString &value)
{
    if (value.isEmpty())
        registered().remove(className);
    else
        registered().insert(className, value);
}
