#pragma once

#include "PackageRefusal.h"
#include "templateFieldWalk.h"

#include <QHash>
#include <QString>
#include <QStringList>

class omObject;
class Translator;

// Where the Word and Excel fillers put a filled document: the ".doc" folder
// of the work folder, under a name made from the record.

// The display path of the object's main field: "Object.Main", or for a main
// field that links "Object.Link.LinkedMain"; empty when there is none.
QString mainFieldPath(const omObject *object, const ObjectLookup &objectById);
// The token of the object's main field value: "[Object.Main]", or for a
// main field that links "[Object.Link.LinkedMain]"; empty when there is none.
QString mainFieldKey(const omObject *object, const ObjectLookup &objectById);

// Object.TemplateBase.Value.suffix (TemplateBase: the template's file name up
// to its first "."; Value: the main field's value made safe for a file name,
// control characters included) or "temp.suffix" when the values lack the key.
// At most 240 bytes of UTF-8, cut before the suffix at a character boundary.
QString officeOutputName(const QString &objectName, const QString &templatePath, const QString &suffix,
                         const QHash<QString, QString> &values, const QString &mainKey);
constexpr int maxOfficeOutputBytes = 240;

// The lock file LibreOffice keeps beside a document it has open.
QString officeLockFile(const QString &path);

// Makes ".img", ".txt" and ".doc" in workDir (those missing, in that order),
// removes an old output of that name and copies the template there. False
// when the old output is open (a lock file beside it) or cannot be removed,
// or the copy fails. outputPath: the copy's full path.
bool prepareOfficeCopy(const QString &workDir, const QString &templatePath, const QString &name,
                       QString *outputPath);

// The copy step alone: replaces an earlier output at path by a fresh,
// writable copy of the template; false as above.
bool placeOutputCopy(const QString &templatePath, const QString &path);

// Deletes the barcode pictures a fill wrote (nothing else in ".img").
void removeBarcodeImages(const QStringList &written);

// The box when a template's copy did not open: a template larger than a
// fill reads, or saved as Strict Open XML, is named with that reason;
// anything else is "Cannot open file" with the copy's path.
QString officeOpenFailureText(PackageRefusal refusal, const QString &templatePath, const QString &outputPath,
                              const Translator *translator);
// The box for a file larger than a fill reads.
QString fileTooLargeText(const QString &path, const Translator *translator);
