#pragma once

#include <QHash>
#include <QString>

#include <functional>

class omObject;

// Where a filled Word or Excel document goes: its name in ".doc" from the
// object, the template and the record's main field value (a link main field
// names it by the linked record), and the fresh copy of the template there.

// Object name "." template base name "." value "." suffix, or "temp." suffix
// when values lacks the main field. The value has the characters a file name
// cannot hold and control characters replaced; the whole name is at most
// maxOutputNameBytes in UTF-8 (the value cut at a character boundary), which
// leaves room for an office suite's lock file beside it.
QString officeOutputName(const omObject *object, const std::function<omObject *(int)> &objectById,
                         const QHash<QString, QString> &values, const QString &templatePath,
                         const QString &suffix);
constexpr int maxOutputNameBytes = 240;

// The lock file an office suite keeps beside a document it has open
// (defined with the Word output).
QString officeLockFile(const QString &path);

// Replaces any earlier output by a copy of the template. False when the
// earlier one is open (its lock file stands), cannot be removed, or the copy
// fails: the access failure.
bool placeOutputCopy(const QString &templatePath, const QString &outputPath);
