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
