#pragma once

#include <QByteArrayView>
#include <QString>

class Translator;

// The rich text that refuses an import for its line `fileLine` (counted
// from 1, the header's line 1): the mark that stops it (";" for a wrong
// number of cells, "|", which the request protocol cannot carry, or NUL,
// at which a request ends), then the line as it stands, each mark in bold.
// `lineApart` leaves an empty line before the line's text.
QString importRefusal(const Translator *translator, int fileLine, QByteArrayView line, char mark,
                      bool lineApart = false);

// The rich text that refuses an import for its line `fileLine` that lies in
// a quoted cell holding a line break, which begins in line `cellLine`: the
// import reads each line as a row, so the breaks must go first; then the
// line as it stands.
QString lineBreakRefusal(const Translator *translator, int fileLine, int cellLine, QByteArrayView line);
