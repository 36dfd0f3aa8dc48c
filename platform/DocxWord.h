#pragma once

#include "DocxDocument.h"
#include "WordAutomation.h"

#include <QString>

#include <memory>

class QTemporaryDir;

// The word processor's operations carried out on the files themselves: a
// .docx is edited as the package it is; a .doc goes through LibreOffice to
// .docx and back (intermediate files in a private temporary folder). Making
// the application visible hands the saved document to the desktop.
class DocxWord : public WordAutomation
{
public:
    DocxWord();
    ~DocxWord() override;

    bool create() override;
    void setVisible(bool visible) override;
    bool options() override;
    void setCheckSpellingAsYouType(bool on) override;
    void setCheckGrammarAsYouType(bool on) override;
    bool documents() override;
    bool open(const QString &path) override;
    PackageRefusal openRefusal() const override { return m_refusal; }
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
    LibreOfficeBridge::Failure bridgeFailure() const override { return m_bridgeFailure; }
    bool activeDocument() override;
    bool range() override;
    void insertAfter(const QString &text) override;
    bool saveAsFormat(const QString &path, int format) override;

    // The document being edited (tests look inside).
    DocxDocument &document() { return m_doc; }
    // Why the last open or save failed.
    QString lastError() const override { return m_error; }
    bool saveDamaged() const override { return m_saveDamaged; }

    // The version the version probe reports for this backend.
    static constexpr int version = 16;
    // Registers it with OfficeVersions ("Word.Application.16").
    static void registerVersion();

private:
    bool write(const QString &path, int format);
    QString tempDir();

    bool m_created = false;
    DocxDocument m_doc;
    QString m_findText;
    int m_wrap = 0;
    QString m_saved;
    QString m_error;
    bool m_saveDamaged = false;
    PackageRefusal m_refusal = PackageRefusal::None;
    LibreOfficeBridge::Failure m_bridgeFailure = LibreOfficeBridge::NoFailure;
    std::unique_ptr<QTemporaryDir> m_temp;
};
