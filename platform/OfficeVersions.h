#pragma once

#include <QString>
#include <QStringList>

// The installed word processor and spreadsheet versions, which decide the
// template types offered (above 0: .doc and .xls; above 11: .docx and .xlsx).
// Linux has no registry of automation classes: an office backend registers
// what it can drive here. Until one does, both report none (-1).
class OfficeVersions
{
public:
    // The rule for a class key with the given child groups and the default
    // value of its "CurVer" subkey ("Word.Application.12"): -1 without a
    // "CurVer" group (any case) or when the value has other than three dotted
    // parts, else the third part as a number (0 when it is not one).
    static int parseCurVer(const QStringList &childGroups, const QString &curVerValue);

    static int wordVersion();
    static int excelVersion();

    // For a backend (and tests): the "CurVer" value each class reports; an
    // empty value removes it.
    static void setCurVer(const QString &className, const QString &value);
};
