#pragma once

#include <QString>

class EngineHost;

// Answers the browse form's CSV export (code 28). The payload holds five
// parts joined by "|;": the table "t<object id>", the exported fields' names
// joined by ";", the column specs (record id column first), the filter spec
// and the sort spec. The answer is one line per record, in list order, the
// columns after the record id joined by ";", line breaks inside a value
// turned into two spaces, lines joined by "\n". The file has no quoting, so
// a value holding ";" refuses the whole export (rcErrExport) with a message
// naming the line, the record and the value; a malformed payload answers
// rcErrExport "Wrong request format". The handler only reads.
void csvExportText(EngineHost *host, const QString &payload);
