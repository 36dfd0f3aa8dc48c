/*
 * Fills an Excel template for one object through ExcelLayer. A working copy is opened in a hidden
 * Excel, and every sheet is searched for bracketed tokens. Each distinct token is evaluated once,
 * and the resulting texts and pictures are written into every sheet. The book is then saved to the
 * output path and shown. fill wraps fillCopy to catch memory exhaustion, and a failed fill returns
 * an empty string. m_texts, m_pictures and m_application carry state between these steps.
 */
#include "ExcelFiller.h"

#include "documentsLog.h"
#include "MessageSeam.h"
#include "OfficeOutput.h"
#include "OfficeProgress.h"
#include "OfficeTokenEvaluator.h"
#include "PictureFile.h"
#include "ReplacingFile.h"
#include "Translator.h"
#include "Types.h"
#include "bridgeFailureText.h"
#include "omField.h"
#include "omObject.h"
#include "officeTokens.h"
#include "shownName.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSet>

#include <new>

// With no progress given, OfficeProgress::none() is used, so every progress call can go through
// the reference.
ExcelFiller::ExcelFiller(ExcelLayer &layer, const TemplateContext &context, OfficeProgress *progress)
    : m_layer(layer), m_context(context), m_progress(progress ? *progress : OfficeProgress::none())
{
}

QString ExcelFiller::t(const char *key) const
{
    const QString k = QString::fromUtf8(key);
    return translate(m_context.translator, k);
}

// Reports through the message callback when one is set, otherwise in a critical box titled with
// the translated Error.
void ExcelFiller::say(const QString &text) const
{
    if (message)
        message(text);
    else
        MessageSeam::show(MessageSeam::Critical, t("Error"), text);
}

// A zero reference means Excel never started; in that case only the progress is hidden.
void ExcelFiller::fail(ExcelLayer::Ref application)
{
    if (application)
        m_layer.quit(application);
    m_progress.hide();
}

// A token such as [Client.Sum] may get a number. This needs its text to be exactly its context
// value and its path to name an ftNumber field; the number is what locale parses from the text.
// Empty or unparsable text, and every other case, gives a null variant, and the replacement stays
// text.
QVariant ExcelFiller::numberFor(const QString &token, const QString &text) const
{
    // Only a number field's own value: the spreadsheet would take it as a
    // number on Replace, and formulas over the cell then compute.
    if (m_context.values.value(token) != text || text.isEmpty())
        return QVariant();
    const QString path = token.mid(1, token.size() - 2);
    // The first field with the token's path decides; a path that matches no field gives a null
    // variant.
    for (const TemplateField &f : m_context.fields) {
        if (f.displayPath != path)
            continue;
        if (!f.field || f.field->type != ftNumber)
            return QVariant();
        bool ok = false;
        const double number = locale.toDouble(text, &ok);
        return ok ? QVariant(number) : QVariant();
    }
    return QVariant();
}

// Collects the bracket tokens of the cells found by searching for [. It stops when findNext
// returns to a cell already read, when no hit remains, or after maxHitsPerSheet cells. Returns
// false only when the first hit's row or column is not a number.
bool ExcelFiller::scanSheet(ExcelLayer::Ref cellsRange, QStringList *tokens)
{
    ExcelLayer::Ref hit = m_layer.find(cellsRange, QStringLiteral("["));
    QSet<QPair<int, int>> seen;
    // A long text that cells share (one shared string) is read for its
    // tokens once: the same characters give the same tokens.
    QHash<const QChar *, QString> read;
    bool first = true;
    while (hit && seen.size() < maxHitsPerSheet) {
        // Each later hit is activated before its position is read; the first is activated only
        // once its position is known to be valid.
        if (!first)
            m_layer.activate(hit);
        bool rowOk = false, columnOk = false;
        const int row = m_layer.row(hit).toInt(&rowOk);
        const int column = m_layer.column(hit).toInt(&columnOk);
        if (first) {
            if (!rowOk || !columnOk) {
                m_layer.release(hit);
                return false;
            }
            qCDebug(lcDocuments) << "row1:" << row << ", col1:" << column;
            m_layer.activate(hit);
        }
        // Back at a cell already read: the search has gone round.
        if (seen.contains({row, column}))
            break;
        seen.insert({row, column});
        const QString text = m_layer.value(hit).toString();
        // Texts of 256 or more characters are keyed by their data pointer, so cells sharing one
        // string are parsed once; shorter texts are parsed at every cell.
        if (text.size() < 256 || !read.contains(text.constData())) {
            if (text.size() >= 256)
                read.insert(text.constData(), text);
            *tokens << bracketTokens(text);
        }
        // The next hit is found before this one is released, because findNext searches on from it.
        const ExcelLayer::Ref next = m_layer.findNext(cellsRange, hit);
        m_layer.release(hit);
        hit = next;
        first = false;
    }
    if (hit)
        m_layer.release(hit);
    return true;
}

// Writes every evaluated text and picture into worksheet number, counted from 1. Returns false
// when the sheet has no cells range or its picture collection cannot be had.
bool ExcelFiller::writeSheet(ExcelLayer::Ref worksheets, int number)
{
    const ExcelLayer::Ref sheet = m_layer.item(worksheets, number);
    m_layer.activate(sheet);
    const ExcelLayer::Ref range = m_layer.cells(sheet);
    if (!range) {
        m_layer.release(sheet);
        return false;
    }
    for (const auto &[token, text] : std::as_const(m_texts)) {
        // A text longer than maxReplaceLength gets a fresh continuation tag, and replacementPieces
        // splits it into several Replace calls. A tag it reports for removal is replaced with an
        // empty value afterwards.
        const QString tag = text.size() > maxReplaceLength ? newContinuationTag() : QString();
        QString tagToRemove;
        const auto calls = replacementPieces(token, text, maxReplaceLength, tag, &tagToRemove);
        // Only a replacement that leaves no tag to remove may carry the number.
        const QVariant number = tagToRemove.isEmpty() ? numberFor(token, text) : QVariant();
        for (const auto &[what, replacement] : calls)
            m_layer.replace(range, what, replacement, 2, 1, true, number);
        if (!tagToRemove.isEmpty())
            m_layer.replace(range, tagToRemove, QVariant());
    }
    bool ok = true;
    if (!m_pictures.isEmpty()) {
        const ExcelLayer::Ref pictures = m_layer.pictures(sheet);
        ok = pictures != 0;
        for (const auto &[token, path] : std::as_const(m_pictures)) {
            if (!ok)
                break;
            // Every cell holding the token gets the picture; an emptied cell
            // no longer holds it, so the search moves on by itself.
            QSet<QPair<int, int>> done;
            // Each round searches again; the found cell is emptied, so the next find lands
            // elsewhere. A cell found twice, or one that cannot be activated, ends the search. A
            // failed insert also ends it but leaves the sheet's result true.
            while (done.size() < maxHitsPerSheet) {
                const ExcelLayer::Ref hit = m_layer.find(range, token);
                if (!hit)
                    break;
                const QPair<int, int> at{m_layer.row(hit).toInt(), m_layer.column(hit).toInt()};
                const bool placed = !done.contains(at) && m_layer.activate(hit);
                if (placed) {
                    done.insert(at);
                    m_layer.setValue(hit, QString());
                }
                m_layer.release(hit);
                if (!placed || !m_layer.insertPicture(pictures, path))
                    break;
            }
        }
        if (pictures)
            m_layer.release(pictures);
    }
    m_layer.release(range);
    m_layer.release(sheet);
    return ok;
}

QString ExcelFiller::fill(const QString &templatePath, const QString &suffix, const omObject *object,
                          const std::function<omObject *(int)> &objectById)
{
    // Cleared first so that the handler below quits nothing when memory runs out before Excel is
    // created.
    m_application = 0;
    try {
        return fillCopy(templatePath, suffix, object, objectById);
    } catch (const std::bad_alloc &) {
        // The working copy and the barcodes went with the stack; the
        // workbook goes with the application.
        fail(m_application);
        m_application = 0;
        m_texts.clear();
        m_pictures.clear();
        say(fileTooLargeText(templatePath, m_context.translator));
        return QString();
    }
}

QString ExcelFiller::fillCopy(const QString &templatePath, const QString &suffix, const omObject *object,
                              const std::function<omObject *(int)> &objectById)
{
    m_texts.clear();
    m_pictures.clear();
    if (templateTooLarge(templatePath)) {
        say(fileTooLargeText(templatePath, m_context.translator));
        return QString();
    }
    // Without a work dir the current directory is used; .img and .doc are made under it, and the
    // output goes into .doc.
    const QDir work(m_context.workDir.isEmpty() ? QDir::currentPath() : m_context.workDir);
    work.mkpath(QStringLiteral(".img"));
    work.mkpath(QStringLiteral(".doc"));
    const QString name = officeOutputName(object ? object->name : QString(), templatePath, suffix, m_context.values,
                                          mainFieldKey(object, objectById));
    const QString outputPath = QDir(work.filePath(QStringLiteral(".doc"))).filePath(name);
    // The working copy; the output is replaced only by a successful save.
    removeFillLeftovers(work.absolutePath());
    ReplacingFile copy(outputPath);
    const QString refused = placeWorkingCopy(templatePath, copy, m_context.translator);
    if (!refused.isEmpty()) {
        say(refused);
        return QString();
    }

    m_progress.setMaximum(5);
    m_progress.step();
    m_progress.show();
    m_progress.setText(t("Opening Excel"));

    const ExcelLayer::Ref app = m_layer.createApplication();
    // Kept so that fill can quit this Excel if memory runs out.
    m_application = app;
    if (!app) {
        fail(0);
        return QString();
    }
    m_layer.setVisible(app, false);
    m_layer.setDisplayAlerts(app, false);
    m_progress.step();
    m_progress.step();
    m_progress.setText(t("Creating document"));

    const ExcelLayer::Ref books = m_layer.workbooks(app);
    if (!books) {
        fail(app);
        return QString();
    }
    const ExcelLayer::Ref book = m_layer.open(books, copy.temporaryPath());
    if (!book) {
        // A bridge failure text, when there is one, is shown in place of the open-refusal text.
        const QString why = bridgeFailureText(m_layer.bridgeFailure(), true, outputPath, m_context.translator);
        fail(app);
        say(why.isEmpty() ? officeOpenFailureText(m_layer.openRefusal(), templatePath, m_layer.lastError(),
                                                  m_context.translator)
                          : why);
        return QString();
    }
    const ExcelLayer::Ref sheets = m_layer.worksheets(book);
    // Without a worksheets collection n is 0, and no sheet is read or written.
    const int n = sheets ? m_layer.count(sheets).toInt() : 0;

    QStringList tokens;
    // Sheets go from last to first, so sheet 1 is the last one activated.
    for (int i = n; i >= 1; --i) {
        qCDebug(lcDocuments) << "i" << i;
        const ExcelLayer::Ref sheet = m_layer.item(sheets, i);
        m_layer.activate(sheet);
        const ExcelLayer::Ref range = m_layer.cells(sheet);
        const bool ok = range && scanSheet(range, &tokens);
        m_layer.release(range);
        m_layer.release(sheet);
        if (!ok) {
            fail(app);
            return QString();
        }
    }
    // A token that appears in several cells or sheets is evaluated only once.
    tokens.removeDuplicates();

    // The evaluator removes the barcode pictures it wrote when it goes,
    // whatever the fill's outcome.
    // Each picture is read once, when its token is, and placed as read.
    const PictureFile::ReadOnce readOnce;
    OfficeTokenEvaluator evaluator(m_context, OfficeKind::Excel);
    for (const QString &token : std::as_const(tokens)) {
        // Tokens whose result is neither text nor picture are not recorded, so the sheets keep
        // them as written.
        const OfficeTokenResult result = evaluator.evaluate(token);
        if (result.kind == OfficeTokenResult::Text)
            m_texts.append({token, result.text});
        else if (result.kind == OfficeTokenResult::Picture)
            m_pictures.append({token, result.picturePath});
    }
    for (const QString &file : evaluator.tooLargeFiles())
        say(fileTooLargeText(file, m_context.translator));
    for (const QString &file : evaluator.unplaceablePictures())
        say(pictureNotPlacedText(file, m_context.translator));

    for (int i = n; i >= 1; --i) {
        if (!writeSheet(sheets, i)) {
            fail(app);
            return QString();
        }
    }
    m_layer.release(sheets);

    QString error;
    if (!m_layer.saveAs(book, outputPath, &error)) {
        const QString why = bridgeFailureText(m_layer.bridgeFailure(), false, outputPath, m_context.translator);
        fail(app);
        QString text = t("Unable to save file") + QLatin1Char('\n') + shownPath(outputPath);
        // A damaged-save text comes first, then a bridge failure text, then the plain save message
        // with Excel's error appended.
        if (m_layer.saveDamaged())
            text = filledDocumentDamagedText(templatePath, error, m_context.translator);
        else if (!why.isEmpty())
            text = why;
        else if (!error.isEmpty())
            text += QLatin1Char('\n') + error;
        say(text);
        return QString();
    }
    m_progress.step();
    // The desktop may answer after this filler has gone.
    std::function<void(const QString &)> show = message;
    // The default captures the translated title by value, not this filler.
    if (!show)
        show = [title = t("Error")](const QString &text) { criticalBox(title, text); };
    m_layer.setHandOverFailed(UrlOpener::showing(t("No program was found to open %1."), show));
    // Excel is shown with the book active; the references are then released without quitting
    // Excel.
    m_layer.setVisible(app, true);
    m_layer.activate(book);
    m_layer.release(book);
    m_layer.release(books);
    m_progress.hide();
    m_layer.release(app);
    return outputPath;
}
