#pragma once

#include "WordAutomation.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantList>

// A stand-in word processor that writes down every call as the automation
// would receive it: the object called, the kind of call, the member text
// exactly as passed and the arguments. Answers are set beforehand.
class WordRecorder : public WordAutomation
{
public:
    struct Call
    {
        QString on;   // "application", "Options", "Documents", "document", "Content", "Selection", "Find", ...
        QString kind; // "create", "set", "sub-object", "call"
        QString name; // the member text as passed
        QVariantList args;
        // on|kind|name|arg;arg;... (booleans as true/false)
        QString toString() const;
    };

    QList<Call> calls;
    QStringList lines() const;

    // Answers.
    bool createSucceeds = true;
    QSet<QString> nullObjects;          // member texts whose sub-object is null ("Options()", "Content", ...)
    QVariant text = QString();          // Content's "Text"
    QHash<QString, int> findHits;       // find text -> occurrences Execute() finds
    QSet<QString> failingPictures;      // picture paths AddPicture fails on
    bool saveSucceeds = true;           // and SaveAs writes the opened file's bytes

    bool create() override;
    void setVisible(bool visible) override;
    bool options() override;
    void setCheckSpellingAsYouType(bool on) override;
    void setCheckGrammarAsYouType(bool on) override;
    bool documents() override;
    bool open(const QString &path) override;
    bool addDocument() override;
    bool content() override;
    QVariant contentText() override;
    bool selection() override;
    bool find() override;
    void clearFormatting() override;
    void replaceAll(const QString &findText, const QString &replaceWith) override;
    void lineBreaksToParagraphs() override;
    bool inlineShapes() override;
    void setFindText(const QString &text) override;
    void setFindWrap(int wrap) override;
    bool executeFind() override;
    bool addPicture(const QString &path, bool linkToFile, bool saveWithDocument) override;
    bool saveAs(const QString &path, int format) override;
    void activateDocument() override;
    void activateApplication() override;
    void quit() override;
    bool activeDocument() override;
    bool range() override;
    void insertAfter(const QString &text) override;
    bool saveAsFormat(const QString &path, int format) override;

    // The member texts of the Execute family of a version.
    static QString replaceSignature(int version);
    static QString findSignature(int version);
    static QString saveSignature();

private:
    void record(const QString &on, const QString &kind, const QString &name, const QVariantList &args = {});
    bool subObject(const QString &on, const QString &name, const QVariantList &args = {});
    QString m_findText;
    QString m_opened; // the file Open was given
};
