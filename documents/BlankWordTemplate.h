#pragma once

#include "templateFieldWalk.h"

#include <QHash>
#include <QString>
#include <functional>

class OfficeProgress;
class Translator;
class WordAutomation;
class omObject;

// The starter Word template of an object: every token it offers and one
// example of each function that applies, in the Word form ([Inwords(A.b)]).
// Fields come from the template field walk; constants sorted by name in
// code-point order.
QString wordTemplateText(const omObject *object, const ObjectLookup &objectById,
                         const QHash<QString, QString> &constants, const Translator *translator);

// Writes the text into a new document saved at path, in the format its
// suffix names, and shows it; ".img" and ".txt" are made in workDir first.
// progress: the overlay the writing moves, null when there is none;
// message: a critical box (a failed save). False when nothing was saved.
bool createBlankWord(WordAutomation &word, OfficeProgress *progress, const QString &path, const QString &text,
                     const QString &workDir, const Translator *translator,
                     const std::function<void(const QString &)> &message);
