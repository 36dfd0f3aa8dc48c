#include "WordFiller.h"

#include "OfficeOutput.h"
#include "OfficeProgress.h"
#include "OfficeTokenEvaluator.h"
#include "Translator.h"
#include "WordAutomation.h"
#include "bridgeFailureText.h"

#include <QDir>
#include <QUuid>

namespace {

std::function<QString()> &tagGenerator()
{
    static std::function<QString()> generator;
    return generator;
}

} // namespace

WordFiller::WordFiller(WordAutomation &word, OfficeProgress *progress, Message message)
    : m_word(word), m_progress(progress ? progress : &OfficeProgress::none()), m_message(std::move(message))
{
}

QString WordFiller::t(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    return m_context && m_context->translator ? m_context->translator->translate(k) : k;
}

QStringList WordFiller::scanTokens(const QString &text)
{
    QStringList tokens;
    for (const QString &paragraph : text.split(QLatin1Char('\r'))) {
        qsizetype pos = 0;
        while (pos < paragraph.size()) {
            const qsizetype open = paragraph.indexOf(QLatin1Char('['), pos);
            if (open < 0)
                break;
            const qsizetype close = paragraph.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0)
                break;
            const QString token = paragraph.mid(open, close - open + 1);
            if (!tokens.contains(token))
                tokens << token;
            pos = close + 1;
        }
    }
    return tokens;
}

QString WordFiller::newContinuationTag()
{
    if (tagGenerator())
        return tagGenerator()();
    return QUuid::createUuid().toString(QUuid::WithBraces).mid(1, 12);
}

void WordFiller::setTagGenerator(std::function<QString()> generator)
{
    tagGenerator() = std::move(generator);
}

void WordFiller::replaceText(const QString &token, const QString &text)
{
    if (text.size() <= maxReplaceLength) {
        m_word.replaceAll(token, text);
        return;
    }
    // Longer texts go in pieces, each ending in a tag the next piece replaces.
    const QString tag = newContinuationTag();
    const int chunk = maxReplaceLength - int(tag.size());
    for (qsizetype pos = 0; pos < text.size(); pos += chunk)
        m_word.replaceAll(pos == 0 ? token : tag, text.mid(pos, chunk) + tag);
    m_word.replaceAll(tag, QString());
}

WordFiller::Result WordFiller::plainFailure()
{
    m_word.quit();
    m_progress->hide();
    return Failed;
}

WordFiller::Result WordFiller::fill(const WordFillJob &job)
{
    struct Reset
    {
        WordFiller *self;
        ~Reset() { self->m_context = nullptr; }
    } reset{this};
    m_context = &job.context;

    // The copy.
    const QString name =
        officeOutputName(job.objectName, job.templatePath, job.suffix, job.context.values, job.mainKey);
    if (!prepareOfficeCopy(job.context.workDir, job.templatePath, name, &m_outputPath)) {
        m_message(t("Failed to access file.") + QLatin1Char('\n') + t("Maybe the document is already open."));
        return AccessFailed;
    }
    m_outputPath = QDir::toNativeSeparators(m_outputPath);

    // Start the word processor.
    m_progress->setMaximum(5);
    m_progress->step();
    m_progress->show();
    m_progress->setText(t("Opening Word"));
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
    if (!m_word.open(m_outputPath)) {
        const QString why = bridgeFailureText(m_word.bridgeFailure(), true, m_outputPath, job.context.translator);
        m_word.quit();
        m_progress->hide();
        m_message(why.isEmpty() ? t("Cannot open file") + QLatin1Char('\n') + m_outputPath : why);
        return OpenFailed;
    }
    if (!m_word.content())
        return plainFailure();
    const QVariant text = m_word.contentText();
    if (!text.isValid() || text.isNull())
        return plainFailure();

    // Each distinct token once.
    OfficeTokenEvaluator evaluator(job.context, OfficeKind::Word);
    QList<QPair<QString, QString>> texts;
    QList<QPair<QString, QString>> pictures;
    bool lineBreaks = false;
    for (const QString &token : scanTokens(text.toString())) {
        const OfficeTokenResult result = evaluator.evaluate(token);
        lineBreaks = lineBreaks || result.setsLineBreakFlag;
        if (result.kind == OfficeTokenResult::Text)
            texts.append({token, result.text});
        else if (result.kind == OfficeTokenResult::Picture)
            pictures.append({token, result.picturePath});
    }

    // Texts, then pictures, into the document.
    if (!m_word.selection() || !m_word.find())
        return plainFailure();
    m_word.clearFormatting();
    m_progress->setText(t("Creating document"));
    for (const auto &[token, replacement] : std::as_const(texts))
        replaceText(token, replacement);
    if (lineBreaks)
        m_word.lineBreaksToParagraphs();
    if (!pictures.isEmpty()) {
        if (!m_word.inlineShapes())
            return plainFailure();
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
        const QString why = bridgeFailureText(m_word.bridgeFailure(), false, m_outputPath, job.context.translator);
        m_word.quit();
        m_progress->hide();
        m_message(why.isEmpty() ? t("Unable to save file") + QLatin1Char('\n') + m_outputPath : why);
        return SaveFailed;
    }
    m_progress->step();
    m_word.setVisible(true);
    m_word.activateDocument();
    m_word.activateApplication();
    m_progress->hide();
    removeBarcodeImages(evaluator.writtenBarcodes());
    return Filled;
}
