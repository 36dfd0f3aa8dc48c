#pragma once

#include "LibreOfficeBridge.h"

#include <QString>

class Translator;

// What the user is told when LibreOffice could not convert a .doc/.xls
// while it was opened (opening) or saved: that LibreOffice is missing,
// that it did not answer within the time-out, naming the file, or that it
// could have no private profile folder, naming the folder and why. Empty
// for any other failure (the caller's own text stands).
QString bridgeFailureText(LibreOfficeBridge::Failure failure, bool opening, const QString &path,
                          const Translator *translator);
