#pragma once

#include <QString>

// A name (of a file, a part, an entry) as a box shows it: the control
// characters (C0, DEL and C1), which print as nothing, and the marks that turn the text
// around it (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) written as
// "<U+0019>", so that the name read is the name there.
QString shownName(const QString &name);
// A path so, with the system's separators.
QString shownPath(const QString &path);
