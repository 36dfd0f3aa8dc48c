#pragma once

#include "TemplateContext.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class OfficeProgress;
class WordAutomation;

// What one Word fill needs: the template, the record's values as Word
// inserts them (line breaks as vertical tabs), and who the record is.
struct WordFillJob
{
    QString templatePath;
    QString suffix;           // as the template's file name writes it; the output keeps it
    QString objectName;
    QString mainKey;          // mainFieldKey of the object, empty when none
    TemplateContext context;  // workDir: the folder holding ".doc", ".img" and ".txt"
};

// Fills a copy of a Word template for one record through the word
// processor's operations: the copy in ".doc", the text read once, each
// distinct token evaluated once and replaced everywhere, pictures in place
// of their tokens, then saved in the template's own format and shown.
class WordFiller
{
public:
    enum Result { Filled, AccessFailed, NotStarted, Failed, OpenFailed, SaveFailed };

    using Message = std::function<void(const QString &text)>; // a critical box

    // progress: the overlay the fill moves; null when there is none.
    WordFiller(WordAutomation &word, OfficeProgress *progress, Message message);

    // A fill that runs out of memory ends with the template's "too large"
    // box, its working copy gone (OpenFailed).
    Result fill(const WordFillJob &job);
    QString outputPath() const { return m_outputPath; }

    // Every "[" up to the first "]" after it, inside one paragraph ("\r"
    // ends one), distinct, in order of first appearance.
    static QStringList scanTokens(const QString &text);
    // The 12 characters after the brace of a new UUID's text.
    static QString newContinuationTag();
    // Tests: a fixed tag generator; empty restores the UUID one.
    static void setTagGenerator(std::function<QString()> generator);

    // Word's replacement text holds at most this many characters.
    static constexpr int maxReplaceLength = 255;

private:
    Result fillCopy(const WordFillJob &job);
    QString t(const char *key) const;
    void replaceText(const QString &token, const QString &text);
    Result plainFailure();

    WordAutomation &m_word;
    OfficeProgress *m_progress;
    Message m_message;
    const TemplateContext *m_context = nullptr;
    QString m_outputPath;
};
