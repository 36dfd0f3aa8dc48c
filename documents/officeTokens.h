#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// What the Word and Excel fillers share of a token's life: finding the
// tokens of a text, and replacing one by a text longer than the office's
// Replace takes at once.

// Each "[" up to the first "]" after it, distinct, in order of first
// appearance. With a boundary (Word's paragraph mark "\r") no token reaches
// over one; without, a token may span the whole text (an Excel cell's lines).
QStringList bracketTokens(const QString &text, QChar boundary = QChar());

// The Replace calls that put text in place of token, at most maxLength
// characters each: (what, replacement) pairs. A longer text goes in pieces,
// each ending in tag, which the next piece replaces; *tagToRemove is then
// the tag, to be replaced by nothing after the pieces (empty when the text
// went in one call).
QList<QPair<QString, QString>> replacementPieces(const QString &token, const QString &text, int maxLength,
                                                 const QString &tag, QString *tagToRemove);

// The 12 characters after the brace of a new UUID's text.
QString newContinuationTag();
// Tests: a fixed tag generator; empty restores the UUID one.
void setContinuationTagGenerator(std::function<QString()> generator);
