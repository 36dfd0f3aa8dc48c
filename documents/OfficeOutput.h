#pragma once

#include "PackageRefusal.h"
#include "templateFieldWalk.h"

#include <QHash>
#include <QString>

class ReplacingFile;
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

// Makes ".img", ".txt" and ".doc" in workDir (those missing, in that order)
// and gives the output's full path in ".doc". A folder that is a link to
// a folder is used as it is.
QString prepareOfficeFolders(const QString &workDir, const QString &name);

// Removes what fills killed before their end left in workDir's ".doc" and
// ".img": working copies and barcode pictures whose names carry the id of
// a process of this computer that no longer runs (ProcessMark). Nothing
// else is touched.
void removeFillLeftovers(const QString &workDir);

// The fill's working copy of the template: a new hidden file beside the
// output (copy's path), created exclusively, holding the template's bytes.
// The fill opens it, saves to the output and lets copy remove it, so a
// failure at any step leaves an earlier output as it was. Empty when the
// copy is in place; otherwise the box that says why: the output is open (a
// lock file beside it, named with its holder), the folder is a link to no
// folder, or the copy could not be made (the system's reason); a template
// that is no regular file (a FIFO, a device) is not opened and "cannot be
// read", one that proves larger than a package may be while it is copied
// is "too large" and leaves nothing behind. A lock that
// LibreOffice left on this host when it ended without removing it does not
// count: it is removed.
QString placeWorkingCopy(const QString &templatePath, ReplacingFile &copy, const Translator *translator);

// A template larger than a package may be is refused before it is copied:
// a .docx or .xlsx would be refused at its open, and a .doc or .xls
// (LibreOffice's to read) is held to the same bound.
bool templateTooLarge(const QString &templatePath);

// The box when a template's copy did not open: a template larger than a
// fill reads, or saved as Strict Open XML, is named with that reason;
// anything else is a damaged template, named with what is wrong with it
// (why, the reader's words; may be empty).
QString officeOpenFailureText(PackageRefusal refusal, const QString &templatePath, const QString &why,
                              const Translator *translator);
// The box when the document filled from a template did not read back
// whole and was not handed over (why: what the read-back found).
QString filledDocumentDamagedText(const QString &templatePath, const QString &why, const Translator *translator);
// The box for a file larger than a fill reads.
QString fileTooLargeText(const QString &path, const Translator *translator);
// A picture a token named that cannot be placed (no image data, or too many pixels a side).
QString pictureNotPlacedText(const QString &path, const Translator *translator);
