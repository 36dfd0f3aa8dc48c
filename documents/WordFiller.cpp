/*
 * Fills a copy of a Word template for one record by driving the word processor through a fixed
 * sequence of calls. fill wraps fillCopy and turns an out-of-memory failure into the template's
 * "too large" message. fillCopy keeps the job's context in m_context while it runs, so that t()
 * can translate. It places the working copy, starts and sets up the word processor, opens the copy
 * and reads its text once. It then evaluates each distinct token, replaces the texts, places the
 * pictures, saves and shows the document. Every failure after the word processor starts quits it
 * and hides the progress, and the Result names the stage that failed.
 */
#include "WordFiller.h"

#include "OfficeOutput.h"
#include "OfficeProgress.h"
#include "OfficeTokenEvaluator.h"
#include "PictureFile.h"
#include "ReplacingFile.h"
#include "Translator.h"
#include "WordAutomation.h"
#include "officeTokens.h"
#include "bridgeFailureText.h"

#include <QDir>

#include <new>

// A null progress becomes OfficeProgress::none(), so every later call can use m_progress without a
// null check.
WordFiller::WordFiller(WordAutomation &word, OfficeProgress *progress, Message message)
    : m_word(word), m_progress(progress ? progress : &OfficeProgress::none()), m_message(std::move(message))
{
}

QString WordFiller::t(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    // Outside a fill, m_context is null and translate gets no translator.
    return translate(m_context ? m_context->translator : nullptr, k);
}

QStringList WordFiller::scanTokens(const QString &text)
{
    // "\r" is passed because it is the character that ends a paragraph in the text read from Word.
    return bracketTokens(text, QLatin1Char('\r'));
}

QString WordFiller::newContinuationTag()
{
    return ::newContinuationTag();
}

void WordFiller::setTagGenerator(std::function<QString()> generator)
{
    setContinuationTagGenerator(std::move(generator));
}

// A text over maxReplaceLength (255), for example one of 600 characters, gets a fresh tag. Each
// piece from replacementPieces is applied in order with replaceAll, and any leftover tag is then
// replaced by nothing.
void WordFiller::replaceText(const QString &token, const QString &text)
{
    // Longer texts go in pieces, each ending in a tag the next piece replaces.
    const QString tag = text.size() > maxReplaceLength ? newContinuationTag() : QString();
    QString tagToRemove;
    for (const auto &[what, replacement] : replacementPieces(token, text, maxReplaceLength, tag, &tagToRemove))
        m_word.replaceAll(what, replacement);
    if (!tagToRemove.isEmpty())
        m_word.replaceAll(tagToRemove, QString());
}

// Used where no message box is shown; only the Result tells the caller what happened.
WordFiller::Result WordFiller::plainFailure()
{
    m_word.quit();
    m_progress->hide();
    return Failed;
}

WordFiller::Result WordFiller::fill(const WordFillJob &job)
{
    try {
        return fillCopy(job);
    } catch (const std::bad_alloc &) {
        // The working copy and the barcodes went with the stack; the
        // document goes with the word processor.
        m_word.quit();
        m_progress->hide();
        m_message(fileTooLargeText(job.templatePath, job.context.translator));
        return OpenFailed;
    }
}

WordFiller::Result WordFiller::fillCopy(const WordFillJob &job)
{
    // Clears m_context on every return, and also when bad_alloc unwinds to fill, so t() never
    // reads a context that outlived its job.
    struct Reset
    {
        WordFiller *self;
        ~Reset() { self->m_context = nullptr; }
    } reset{this};
    m_context = &job.context;

    // Checked before any folder is prepared or the word processor is started, so no progress is
    // shown.
    if (templateTooLarge(job.templatePath)) {
        m_message(fileTooLargeText(job.templatePath, job.context.translator));
        return OpenFailed;
    }
    // The working copy; the output is replaced only by a successful save.
    const QString name =
        officeOutputName(job.objectName, job.templatePath, job.suffix, job.context.values, job.mainKey);
    // Set here, so outputPath() names the intended output even when a later step fails.
    m_outputPath = QDir::toNativeSeparators(prepareOfficeFolders(job.context.workDir, name));
    removeFillLeftovers(job.context.workDir);
    ReplacingFile copy(m_outputPath);
    const QString refused = placeWorkingCopy(job.templatePath, copy, job.context.translator);
    if (!refused.isEmpty()) {
        m_message(refused);
        return AccessFailed;
    }

    // Start the word processor.
    m_progress->setMaximum(5);
    m_progress->step();
    m_progress->show();
    m_progress->setText(t("Opening Word"));
    // The word processor never started, so there is nothing to quit; only the progress is hidden.
    if (!m_word.create()) {
        m_progress->hide();
        return NotStarted;
    }
    m_word.setVisible(false);
    m_progress->step();
    m_progress->step();
    if (!m_word.options())
        return plainFailure();
    m_word.setCheckSpellingAsYouType(false);
    m_word.setCheckGrammarAsYouType(false);
    m_progress->step();
    if (!m_word.documents())
        return plainFailure();
    // The document is opened from the copy's temporary path, not from m_outputPath. The bridge's
    // reason is taken before quit, and when it is non-empty it wins over the general open-failure
    // text.
    if (!m_word.open(copy.temporaryPath())) {
        const QString why = bridgeFailureText(m_word.bridgeFailure(), true, m_outputPath, job.context.translator);
        m_word.quit();
        m_progress->hide();
        m_message(why.isEmpty() ? officeOpenFailureText(m_word.openRefusal(), job.templatePath, m_word.lastError(),
                                                        job.context.translator)
                                : why);
        return OpenFailed;
    }
    if (!m_word.content())
        return plainFailure();
    const QVariant text = m_word.contentText();
    // A missing or null content text ends the fill like any other failed call.
    if (!text.isValid() || text.isNull())
        return plainFailure();

    // Each distinct token once. The evaluator removes the barcode pictures
    // it wrote when it goes, whatever the fill's outcome.
    // Each picture is read once, when its token is, and placed as read.
    const PictureFile::ReadOnce readOnce;
    OfficeTokenEvaluator evaluator(job.context, OfficeKind::Word);
    QList<QPair<QString, QString>> texts;
    QList<QPair<QString, QString>> pictures;
    bool lineBreaks = false;
    // scanTokens returns each token once, so each token is evaluated once. A single token that
    // sets the line-break flag is enough to convert line breaks later.
    for (const QString &token : scanTokens(text.toString())) {
        const OfficeTokenResult result = evaluator.evaluate(token);
        lineBreaks = lineBreaks || result.setsLineBreakFlag;
        if (result.kind == OfficeTokenResult::Text)
            texts.append({token, result.text});
        else if (result.kind == OfficeTokenResult::Picture)
            pictures.append({token, result.picturePath});
    }
    // These messages are shown, but the fill still goes on.
    for (const QString &file : evaluator.tooLargeFiles())
        m_message(fileTooLargeText(file, job.context.translator));
    for (const QString &file : evaluator.unplaceablePictures())
        m_message(pictureNotPlacedText(file, job.context.translator));

    // Texts, then pictures, into the document.
    if (!m_word.selection() || !m_word.find())
        return plainFailure();
    m_word.clearFormatting();
    m_progress->setText(t("Creating document"));
    for (const auto &[token, replacement] : std::as_const(texts))
        replaceText(token, replacement);
    // Runs after all texts are in, so it also covers line breaks that the replacements brought.
    if (lineBreaks)
        m_word.lineBreaksToParagraphs();
    if (!pictures.isEmpty()) {
        if (!m_word.inlineShapes())
            return plainFailure();
        // Each picture token is searched again from the start, and each occurrence found gets the
        // picture.
        for (const auto &[token, picture] : std::as_const(pictures)) {
            m_word.clearFormatting();
            m_word.setFindText(token);
            m_word.setFindWrap(1);
            // A picture that cannot be inserted leaves the token found again:
            // that token's loop ends there.
            while (m_word.executeFind())
                if (!m_word.addPicture(QDir::toNativeSeparators(picture), false, true))
                    break;
        }
    }

    // Saved in the template's own format, then shown.
    if (!m_word.saveAs(m_outputPath, WordAutomation::formatForSuffix(job.suffix))) {
        // A damaged save wins over the bridge's reason. With neither, the general text names the
        // path and, when there is one, Word's last error.
        const QString why = bridgeFailureText(m_word.bridgeFailure(), false, m_outputPath, job.context.translator);
        m_word.quit();
        m_progress->hide();
        QString text = why;
        if (m_word.saveDamaged()) {
            text = filledDocumentDamagedText(job.templatePath, m_word.lastError(), job.context.translator);
        } else if (text.isEmpty()) {
            text = t("Unable to save file") + QLatin1Char('\n') + m_outputPath;
            if (!m_word.lastError().isEmpty())
                text += QLatin1Char('\n') + m_word.lastError();
        }
        m_message(text);
        return SaveFailed;
    }
    m_progress->step();
    // Gives the word processor a handler that shows the "No program was found" text through
    // m_message.
    m_word.setHandOverFailed(UrlOpener::showing(t("No program was found to open %1."), m_message));
    m_word.setVisible(true);
    m_word.activateDocument();
    m_word.activateApplication();
    m_progress->hide();
    return Filled;
}
