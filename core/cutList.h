#pragma once

#include <QString>
#include <QStringList>

class Translator;

// At most `most` of the items joined by `separator`, then, when there are
// more, " and N more" (after a separator of a comma), else a line "And N
// more.": a box that lists names stays within the screen however many
// there are.
QString cutList(const Translator *translator, const QStringList &items, const QString &separator = QStringLiteral(", "),
                int most = 20);
