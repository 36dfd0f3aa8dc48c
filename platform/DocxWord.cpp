/*
 * Carries out the word processor's automation calls on a document held in memory instead of a
 * running application. A .doc path is first converted by LibreOffice into a private temporary
 * folder, and the resulting .docx is read like any other package. Find, replace, picture and
 * insert calls go straight to that document. write saves the package directly, or converts it back
 * to .doc before replacing the target. The path of the last successful save waits in m_saved until
 * setVisible(true) hands it to the desktop, so a save must come before showing.
 */
#include "DocxWord.h"

#include "LibreOfficeBridge.h"
#include "OfficeVersions.h"
#include "platformLog.h"
#include "ReplacingFile.h"
#include "UrlOpener.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Only the exact suffix counts, in any case: "report.DOC" matches, but "report.docx" and
// "report.dot" do not.
bool isDocSuffix(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) == 0;
}

} // namespace

DocxWord::DocxWord() = default;
DocxWord::~DocxWord() = default;

void DocxWord::registerVersion()
{
    OfficeVersions::setCurVer(QStringLiteral("Word.Application"),
                              QStringLiteral("Word.Application.%1").arg(version));
}

// One folder per session, made at first use and shared by open and write until quit drops it. An
// empty string means it could not be made.
QString DocxWord::tempDir()
{
    if (!m_temp)
        m_temp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vesk-word-XXXXXX")));
    return m_temp->isValid() ? m_temp->path() : QString();
}

bool DocxWord::create()
{
    m_created = true;
    return true;
}

void DocxWord::setVisible(bool visible)
{
    // Shown: the saved document goes to the desktop's editor.
    if (visible && !m_saved.isEmpty()) {
        // Cleared so that a second setVisible(true) opens nothing until another save succeeds.
        UrlOpener::openFile(m_saved, handOverFailed());
        m_saved.clear();
    }
}

bool DocxWord::options()
{
    return m_created;
}

void DocxWord::setCheckSpellingAsYouType(bool) {}
void DocxWord::setCheckGrammarAsYouType(bool) {}

bool DocxWord::documents()
{
    return m_created;
}

bool DocxWord::open(const QString &path)
{
    m_error.clear();
    // Preset so that every early failure (no temporary folder, a failed conversion) reports
    // Unreadable. Only a successful read sets None.
    m_refusal = PackageRefusal::Unreadable;
    m_bridgeFailure = LibreOfficeBridge::NoFailure;
    QString docx = path;
    if (isDocSuffix(path)) {
        const QString dir = tempDir();
        if (dir.isEmpty()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString in = QDir(dir).filePath(QStringLiteral("in"));
        if (!LibreOfficeBridge::convert({path}, QStringLiteral("docx"), in, &m_error, -1, &m_bridgeFailure)) {
            qCWarning(lcPlatform).noquote() << "Cannot convert" << path << "to .docx:" << m_error;
            return false;
        }
        // The converter writes into the "in" subfolder, and outputPath names the file it produced
        // there.
        docx = LibreOfficeBridge::outputPath(path, QStringLiteral("docx"), in);
    }
    // What LibreOffice made is read under the same bounds as any package.
    if (!m_doc.open(docx)) {
        m_refusal = m_doc.refusal();
        m_error = m_doc.whyRefused();
        return false;
    }
    m_refusal = PackageRefusal::None;
    return true;
}

bool DocxWord::addDocument()
{
    // addDocument fails until create() has been called.
    if (!m_created)
        return false;
    m_doc.createBlank();
    return true;
}

bool DocxWord::content()
{
    return m_doc.isOpen();
}

QVariant DocxWord::contentText()
{
    return m_doc.isOpen() ? QVariant(m_doc.text()) : QVariant();
}

bool DocxWord::selection()
{
    return m_doc.isOpen();
}

bool DocxWord::find()
{
    return m_doc.isOpen();
}

void DocxWord::clearFormatting() {}

void DocxWord::replaceAll(const QString &findText, const QString &replaceWith)
{
    m_doc.replaceAll(findText, replaceWith);
}

void DocxWord::lineBreaksToParagraphs()
{
    m_doc.lineBreaksToParagraphs();
}

bool DocxWord::inlineShapes()
{
    return m_doc.isOpen();
}

void DocxWord::setFindText(const QString &text)
{
    m_findText = text;
}

void DocxWord::setFindWrap(int wrap)
{
    m_wrap = wrap;
}

bool DocxWord::executeFind()
{
    return m_doc.findNext(m_findText);
}

bool DocxWord::addPicture(const QString &path, bool, bool)
{
    return m_doc.replaceSelectionWithPicture(path);
}

bool DocxWord::write(const QString &path, int format)
{
    m_error.clear();
    m_saveDamaged = false;
    m_bridgeFailure = LibreOfficeBridge::NoFailure;
    if (!m_doc.isOpen()) {
        m_error = QStringLiteral("no document");
        return false;
    }
    bool ok = false;
    // Format 12 saves the package as is; any other value produces a Word 97-2003 file.
    if (format == 12) {
        ok = m_doc.save(path, &m_error, &m_saveDamaged);
    } else {
        // Word 97-2003: the package goes through LibreOffice, and the result
        // replaces the file in one step.
        const QString dir = tempDir();
        // The intermediate name keeps the target's base name: "letter.v2.doc" becomes
        // "<tmp>/out/letter.v2.docx".
        const QString docx = QDir(dir).filePath(QStringLiteral("out/") + QFileInfo(path).completeBaseName()
                                                + QStringLiteral(".docx"));
        const QString outDir = QDir(dir).filePath(QStringLiteral("doc"));
        QDir().mkpath(QFileInfo(docx).path());
        // Each step runs only when the previous one succeeded, so m_error holds the reason of the
        // first step that failed.
        if (!dir.isEmpty() && m_doc.save(docx, &m_error, &m_saveDamaged)
            && LibreOfficeBridge::convert({docx}, QStringLiteral("doc"), outDir, &m_error, -1, &m_bridgeFailure)) {
            const QString doc = LibreOfficeBridge::outputPath(docx, QStringLiteral("doc"), outDir);
            QFile in(doc);
            ok = in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            // A read error after a successful open also counts as a failure.
            ok = ok && in.error() == QFileDevice::NoError;
            if (!ok)
                m_error = in.errorString();
            else
                ok = ReplacingFile::write(path, bytes, &m_error);
            in.close();
            // Both intermediate files are removed whether or not the target was written, so the
            // folder does not grow across saves.
            QFile::remove(doc);
        }
        QFile::remove(docx);
    }
    // Recorded only on success, so setVisible hands over only a file that was actually written.
    if (ok)
        m_saved = path;
    else
        qCWarning(lcPlatform).noquote() << "Cannot save" << path << ":" << m_error;
    return ok;
}

bool DocxWord::saveAs(const QString &path, int format)
{
    return write(path, format);
}

void DocxWord::activateDocument() {}
void DocxWord::activateApplication() {}

void DocxWord::quit()
{
    // Destroying the temporary folder removes whatever conversions left in it, and clearing
    // m_created means create() must run again before addDocument.
    m_doc.close();
    m_saved.clear();
    m_temp.reset();
    m_created = false;
}

bool DocxWord::activeDocument()
{
    return m_doc.isOpen();
}

bool DocxWord::range()
{
    return m_doc.isOpen();
}

void DocxWord::insertAfter(const QString &text)
{
    m_doc.insertAfter(text);
}

bool DocxWord::saveAsFormat(const QString &path, int format)
{
    return write(path, format);
}
