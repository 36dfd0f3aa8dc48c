#pragma once

#include <QString>

class EngineHost;

// Answers document generation's template values request (code 17). The
// payload holds four parts joined by "|;": object id, record id, template
// file name and the value paths, elements "number|,path" joined by "|:",
// a path being steps "object|+field" joined by "|." that follow link fields
// from the record to the wanted field. The answer is the file name, "|;"
// and one item "number|,value" per number, joined by "|:". The values of the
// record itself come from one statement; when it fails (a label field has
// no column) each is read alone, so one bad column empties only itself.
// A malformed payload or step answers rcErrTemplate. The handler only reads.
void templateValues(EngineHost *host, const QString &payload);
