#pragma once

#include <QByteArray>
#include <QString>

class EngineHost;
class WorkProgress;

// Imports the rows of the CSV import dialog into an object (code 12). The
// payload is the object id, "|;" and the import text: the duplicate policy
// (0 skip, else replace), the names of the imported fields joined by ";",
// then one row per line, cells joined by ";" in the stored form of their
// field. A link cell holds the text of the linked object's main field; the
// record it names is found, or made. The import is all or nothing: every
// statement, the linked records it makes included, runs in one transaction.
// Answers: rcErrImport with the reason when the payload is malformed, names
// no object or holds "|" in a cell (nothing written, no code 12 after it);
// rcErrImport "Database operation failed" and then code 12 when a statement
// fails (everything rolled back); else code 12 alone.
void csvImportRows(EngineHost *host, const QString &payload);
// The same for the request's bytes, as the browse form sends them: the
// import text is read, and stored, as the UTF-8 it came in.
void csvImportRows(EngineHost *host, const QByteArray &payload);

// The long work of an import: its rows (the lines of the import text after
// the policy and the names lines) and the passes over them that it counts:
// the rows checked, read against the stored records, then written.
qint64 importRowCount(QByteArrayView importText);
constexpr int importPasses = 3;

// What an rcImport request holds before its import text: the object id and "|;".
QByteArray importRequestPrefix(int objectId);
