#pragma once

#include "PackageRefusal.h"
#include "UrlOpener.h"
#include "LibreOfficeBridge.h"

#include <QString>
#include <QVariant>

// The word processor's automation, as the Word filler and the blank Word
// template drive it: one operation per call they make, in their terms.
// Sub-objects are answered by a bool (false: the application has none).
// Linux has no automation server; DocxWord edits the files itself and
// the tests' WordRecorder (tests/support) records the calls.
class WordAutomation
{
public:
    virtual ~WordAutomation() = default;

    // Which Find.Execute family the calls use: "Execute" up to version 11,
    // "Execute2007" above.
    void setVersion(int version) { m_version = version; }
    int version() const { return m_version; }
    bool modernExecute() const { return m_version > 11; }
    // Told when the desktop could not show what "Visible" true handed it,
    // at once or later.
    void setHandOverFailed(UrlOpener::Failed failed) { m_handOverFailed = std::move(failed); }
    const UrlOpener::Failed &handOverFailed() const { return m_handOverFailed; }

    // "Word.Application": a usable application object.
    virtual bool create() = 0;
    // application "Visible".
    virtual void setVisible(bool visible) = 0;
    // application "Options()", then its two properties.
    virtual bool options() = 0;
    virtual void setCheckSpellingAsYouType(bool on) = 0;
    virtual void setCheckGrammarAsYouType(bool on) = 0;
    // application "Documents()", then Documents "Open(QVariant)" or "Add()".
    virtual bool documents() = 0;
    virtual bool open(const QString &path) = 0;
    // Why the last open failed, as far as the backend can tell.
    virtual PackageRefusal openRefusal() const { return PackageRefusal::Unreadable; }
    virtual bool addDocument() = 0;
    // document "Content", then its "Text": the text of every story, each
    // paragraph ended by "\r"; an invalid variant when there is none.
    virtual bool content() = 0;
    virtual QVariant contentText() = 0;
    // application "Selection", its "Find", Find "ClearFormatting()".
    virtual bool selection() = 0;
    virtual bool find() = 0;
    virtual void clearFormatting() = 0;
    // Find "Execute(...)"/"Execute2007(...)" with the eleven replace-all
    // values: every occurrence of findText becomes replaceWith, both literal.
    virtual void replaceAll(const QString &findText, const QString &replaceWith) = 0;
    // The same call with "^l" and "^p": every manual line break becomes a
    // paragraph break.
    virtual void lineBreaksToParagraphs() = 0;
    // Selection "InlineShapes"; Find "Text" and "Wrap"; Find "Execute()"
    // (true: an occurrence was found and is now selected); InlineShapes
    // "AddPicture(QString,QVariant,QVariant)" in place of the selection
    // (false: no picture was inserted).
    virtual bool inlineShapes() = 0;
    virtual void setFindText(const QString &text) = 0;
    virtual void setFindWrap(int wrap) = 0;
    virtual bool executeFind() = 0;
    virtual bool addPicture(const QString &path, bool linkToFile, bool saveWithDocument) = 0;
    // document "SaveAs" with the sixteen save values (format 12: .docx,
    // 0: .doc). False when the file was not written.
    virtual bool saveAs(const QString &path, int format) = 0;
    // "Activate()" on the document, then on the application.
    virtual void activateDocument() = 0;
    virtual void activateApplication() = 0;
    // application "Quit()".
    virtual void quit() = 0;
    // Why the last open or save failed when LibreOffice converted the file
    // (NoFailure when it did not come to that).
    virtual LibreOfficeBridge::Failure bridgeFailure() const { return LibreOfficeBridge::NoFailure; }
    // The system's reason the last open or save failed, empty when none is known.
    virtual QString lastError() const { return QString(); }
    // The last save wrote nothing because the document would not have been
    // whole (a part name no package may hold, or what was written did not
    // read back as it was saved); lastError says why.
    virtual bool saveDamaged() const { return false; }

    // The blank template's calls: application "ActiveDocument()", its
    // "Range()", Range "InsertAfter(QString)", document
    // "SaveAs(QVariant, QVariant)".
    virtual bool activeDocument() = 0;
    virtual bool range() = 0;
    virtual void insertAfter(const QString &text) = 0;
    virtual bool saveAsFormat(const QString &path, int format) = 0;

    // The save format a file's suffix asks for: 0 for .doc (Word 97-2003),
    // else 12 (Word XML document).
    static int formatForSuffix(const QString &suffix)
    {
        return suffix.compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0 ? 0 : 12;
    }

private:
    int m_version = -1;
    UrlOpener::Failed m_handOverFailed;
};
