#include "OfficeTokenEvaluator.h"

#include "documentsLog.h"
#include "EanBarcode.h"
#include "ReplacingFile.h"
#include "PackageLimits.h"
#include "PictureFile.h"
#include "ProcessMark.h"
#include "TextFunc.h"
#include "Translator.h"
#include "Types.h"
#include "exportCodec.h"
#include "omField.h"
#include "templateFunctions.h"

#include <QBuffer>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QTextCodec>

namespace {

// A name that a record value gives for a file of ".img" or ".txt": a plain
// file name, never a way out of the folder.
bool plainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// The character at a 1-based position, or counted from the end for a
// negative one; empty outside the text or for 0.
QString pickCharacter(const QString &value, int n)
{
    const QList<uint> chars = value.toUcs4();
    const qsizetype index = n > 0 ? n - 1 : n + chars.size();
    if (n == 0 || index < 0 || index >= chars.size())
        return QString();
    const char32_t c = chars.at(index);
    return QString::fromUcs4(&c, 1);
}

// A text file: UTF-8 unless a byte order mark says otherwise, the export
// encoding when the bytes are no valid UTF-8.
QString decodeTextFile(const QByteArray &bytes, const QString &encoding)
{
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return exportCodec(encoding)->toUnicode(bytes);
}

// The digits of the EAN-13 code a field value stands for. A whole number
// of 1 to 12 digits (a zero fraction dropped, as a number field with
// decimals writes one) gets zeros before it up to 12, EanBarcode adding the
// check digit; 13 digits whose last is their check digit stand as they
// are. Anything else (more digits, a wrong check digit, a fraction, a sign,
// an exponent, a space) is no code: empty.
QString eanDigits(const QString &value)
{
    qsizetype digits = 0;
    while (digits < value.size() && value.at(digits) >= QLatin1Char('0') && value.at(digits) <= QLatin1Char('9'))
        ++digits;
    if (digits == 0 || digits > 13)
        return QString();
    if (digits < value.size()) {
        const QStringView rest = QStringView(value).mid(digits);
        const QString point = QLocale().decimalPoint();
        const qsizetype zeros = rest.startsWith(point) ? point.size() : rest.startsWith(QLatin1Char('.')) ? 1 : -1;
        if (zeros < 0 || zeros == rest.size())
            return QString();
        for (const QChar c : rest.mid(zeros))
            if (c != QLatin1Char('0'))
                return QString();
    }
    const QString whole = value.left(digits);
    if (digits <= 12)
        return whole.rightJustified(12, QLatin1Char('0'));
    return EanBarcode(whole.left(12)).code == whole ? whole : QString();
}

}

OfficeTokenEvaluator::OfficeTokenEvaluator(const TemplateContext &context, OfficeKind kind)
    : context(context), kind(kind), words(std::make_unique<TextFunc>(context.translator))
{
    const Translator *t = context.translator;
    const QString inwords = translate(t, "Inwords") + QLatin1Char('(');
    // In this order: a later equal name replaces an earlier one.
    const QList<QPair<QString, WordsCall>> table = {
        {inwords, {TextFunc::wmWords, true}},
        {inwords.toLower(), {TextFunc::wmWords, false}},
        {translate(t, "InwordsW") + QLatin1Char('('), {TextFunc::wmWordsFeminine, true}},
        {translate(t, "inwordsW") + QLatin1Char('('), {TextFunc::wmWordsFeminine, false}},
        {translate(t, "InwordsSeniorJun") + QLatin1Char('('), {TextFunc::wmWordsSeniorJun, true}},
        {translate(t, "inwordsSeniorJun") + QLatin1Char('('), {TextFunc::wmWordsSeniorJun, false}},
        {translate(t, "InwordsSeniorJunior") + QLatin1Char('('), {TextFunc::wmWordsSeniorJunior, true}},
        {translate(t, "inwordsSeniorJunior") + QLatin1Char('('), {TextFunc::wmWordsSeniorJunior, false}},
        {translate(t, "SenJun") + QLatin1Char('('), {TextFunc::wmSenJun, false}},
        {translate(t, "Groups") + QLatin1Char('('), {TextFunc::wmGroups, false}},
    };
    for (const auto &entry : table)
        wordsCalls.insert(entry.first, entry.second);
    // Two fields with the same path (a "." in a name): the first in walk order.
    for (const TemplateField &field : context.fields) {
        if (!pathField.contains(field.displayPath))
            pathField.insert(field.displayPath, field.field);
    }
}

OfficeTokenEvaluator::~OfficeTokenEvaluator()
{
    // The pictures are in the document by now.
    for (const QString &path : std::as_const(barcodes))
        QFile::remove(path);
}

QStringList OfficeTokenEvaluator::writtenBarcodes() const
{
    return barcodes;
}

void OfficeTokenEvaluator::report(const QString &word, const QString &excel) const
{
    const QString &line = kind == OfficeKind::Word ? word : excel;
    if (!line.isNull())
        qCDebug(lcDocuments).noquote() << line;
}

OfficeTokenResult OfficeTokenEvaluator::evaluate(const QString &token)
{
    OfficeTokenResult result;
    // Whole first, so that a field or constant named "Sum (EUR)" still fills.
    const auto value = context.values.constFind(token);
    if (value != context.values.constEnd()) {
        result.kind = OfficeTokenResult::Text;
        result.text = value.value();
        return result;
    }
    if (token.size() >= 2) {
        const auto constant = context.constants.constFind(token.mid(1, token.size() - 2));
        if (constant != context.constants.constEnd()) {
            result.kind = OfficeTokenResult::Text;
            result.text = constant.value();
            return result;
        }
    }
    const qsizetype open = token.indexOf(QLatin1Char('('));
    if (open < 0) {
        const QString line = QStringLiteral("not field, not constant ") + token;
        report(line, line);
        return result;
    }
    const qsizetype close = token.lastIndexOf(QLatin1Char(')'));
    if (close < open)
        return result;
    const QString function = token.mid(1, open);
    const QString argument = token.mid(open + 1, close - open - 1);
    if (argument.contains(QLatin1Char('?')))
        return conditional(function, argument);
    return call(function, argument);
}

OfficeTokenResult OfficeTokenEvaluator::call(const QString &function, const QString &argument)
{
    OfficeTokenResult result;
    const QString key = QLatin1Char('[') + argument + QLatin1Char(']');
    const auto found = context.values.constFind(key);
    if (found == context.values.constEnd()) {
        const QString missing = QStringLiteral("!exportFieldValues.contains(") + key + QLatin1Char(')');
        report(QLatin1Char(' ') + missing, QStringLiteral("   ") + missing);
        return result;
    }
    const QString &v = found.value();
    const Translator *t = context.translator;

    const auto wordsCall = wordsCalls.constFind(function);
    if (wordsCall != wordsCalls.constEnd()) {
        result.kind = OfficeTokenResult::Text;
        result.text = words->numberToWords(TextFunc::WordsMode(wordsCall->mode), v, wordsCall->capitalize);
        return result;
    }
    if (function == TextFunc::lowerPrefix(t)) {
        result.kind = OfficeTokenResult::Text;
        result.text = lowerFirst(v);
        return result;
    }
    if (function == TextFunc::longDatePrefix(t)) {
        result.kind = OfficeTokenResult::Text;
        result.text = words->dateToText(v, context.dateFormat, false);
        return result;
    }
    if (function == TextFunc::dateInwordsPrefix(t)) {
        if (!t || t->language != QLatin1String("Russian")) {
            const QString line = QStringLiteral("DateInwords implemented only for Russian");
            report(line, line);
            return result;
        }
        result.kind = OfficeTokenResult::Text;
        result.text = words->dateToText(v, context.dateFormat, true);
        return result;
    }
    if (function == QLatin1String("image("))
        return picture(v, true);
    if (function == QLatin1String("text(")) {
        result = textFile(v, true);
        result.setsLineBreakFlag = kind == OfficeKind::Word;
        return result;
    }
    return onField(function, argument, v);
}

OfficeTokenResult OfficeTokenEvaluator::onField(const QString &function, const QString &path, const QString &value)
{
    OfficeTokenResult result;
    const omField *field = pathField.value(path);
    if (!field)
        return result;
    bool numberOk = false;
    const int number = QString(function).remove(QLatin1Char('(')).toInt(&numberOk);
    if (field->type == ftDate)
        return onDate(function, value, numberOk, number);
    if (numberOk) {
        result.kind = OfficeTokenResult::Text;
        result.text = pickCharacter(value, number);
        return result;
    }
    if (function == TextFunc::barcodePrefix(context.translator))
        return barcode(value);
    report(QStringLiteral("2 not implemented: ") + function, QStringLiteral("4 not implemented: ") + function);
    return result;
}

OfficeTokenResult OfficeTokenEvaluator::onDate(const QString &function, const QString &value, bool numberOk,
                                               int number)
{
    OfficeTokenResult result;
    const QDate date = QDate::fromString(value, context.dateFormat);
    if (!date.isValid())
        return result;
    result.kind = OfficeTokenResult::Text;
    if (numberOk && number >= 1) {
        const QString digits = date.toString(QStringLiteral("ddMMyyyy"));
        if (number > digits.size())
            return OfficeTokenResult();
        result.text = digits.at(number - 1);
    } else if (function == TextFunc::monthGPrefix(context.translator)) {
        result.text = words->monthNameGenitive(date.month()).toLower();
    } else if (const QString part = datePartText(function, date, *words); !part.isNull()) {
        result.text = part;
    } else {
        report(QStringLiteral("1 not implemented: ") + function, QStringLiteral("3 not implemented: ") + function);
        return OfficeTokenResult();
    }
    return result;
}

OfficeTokenResult OfficeTokenEvaluator::conditional(const QString &function, const QString &argument)
{
    OfficeTokenResult result;
    const bool isImage = function == QLatin1String("image(");
    const bool isString = function == QLatin1String("string(");
    const bool isText = function == QLatin1String("text(");
    if (!isImage && !isString && !isText)
        return result;
    const QStringList parts = argument.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return result;
    const QStringList test = parts.at(1).split(QLatin1Char('?'), Qt::SkipEmptyParts);
    if (test.size() != 2)
        return result;
    const QStringList choices = test.at(1).split(QLatin1Char(':'));
    const QString key = QLatin1Char('[') + parts.at(0) + QLatin1Char(']');
    const auto found = context.values.constFind(key);
    if (found == context.values.constEnd()) {
        const QString missing = QStringLiteral("!exportFieldValues.contains(") + key + QLatin1Char(')');
        report(missing, QStringLiteral("  ") + missing);
        return result;
    }
    const bool equal = found.value() == test.at(0).trimmed();
    if (isImage) {
        if (choices.size() != 2)
            return result;
        return picture(choices.at(equal ? 0 : 1), false);
    }
    if (isString) {
        if (choices.size() != 2)
            return result;
        result.kind = OfficeTokenResult::Text;
        result.text = choices.at(equal ? 0 : 1);
        return result;
    }
    // text(: two choices name a file each; any other number names one file
    // when equal and none when not.
    if (choices.size() == 2) {
        result = textFile(choices.at(equal ? 0 : 1), false);
    } else if (equal) {
        result = textFile(test.at(1), false);
    } else {
        result.kind = OfficeTokenResult::Text;
    }
    result.setsLineBreakFlag = kind == OfficeKind::Word;
    return result;
}

OfficeTokenResult OfficeTokenEvaluator::picture(const QString &name, bool reportMissing)
{
    OfficeTokenResult result;
    const QString fileName = name + QLatin1String(".png");
    const QString path = QDir(context.workDir).absoluteFilePath(QStringLiteral(".img/") + fileName);
    if (!plainFileName(name) || !QFileInfo(path).isFile()) {
        const QString word = reportMissing ? QStringLiteral("image ") + fileName + QLatin1String(" not exists") : QString();
        const QString excel = reportMissing ? QString() : QStringLiteral("image file ") + fileName + QLatin1String(" not exists");
        report(word, excel);
        return result;
    }
    if (QFileInfo(path).size() > PackageLimits::current().fileBytes) {
        refuseFile(path);
        return result;
    }
    // No image data in it, or too large a picture for any page: Word keeps
    // the token, Excel's cell is emptied as for any picture, and the filler
    // says so.
    PictureFile probe;
    if (!probe.read(path)) {
        if (!unplaceable.contains(path))
            unplaceable.append(path);
        if (kind == OfficeKind::Word)
            return result;
    }
    result.kind = OfficeTokenResult::Picture;
    result.picturePath = path;
    return result;
}

OfficeTokenResult OfficeTokenEvaluator::textFile(const QString &name, bool reportMissing)
{
    OfficeTokenResult result;
    const QString fileName = name + QLatin1String(".txt");
    const QString path = QDir(context.workDir).absoluteFilePath(QStringLiteral(".txt/") + fileName);
    QByteArray bytes;
    const PackageLimits::Read read = plainFileName(name) && QFileInfo(path).isFile()
                                         ? PackageLimits::readFile(path, &bytes)
                                         : PackageLimits::Read_Unreadable;
    if (read == PackageLimits::Read_TooLarge) {
        refuseFile(path);
        return result;
    }
    if (read != PackageLimits::Read_Ok) {
        if (reportMissing)
            report(QStringLiteral("text ") + fileName + QLatin1String(" not exists"), QString());
        return result;
    }
    QString text = decodeTextFile(bytes, context.exportEncoding);
    // Lines as a text stream reads them: a CR before the LF dropped, no empty
    // line after the last line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (kind == OfficeKind::Word)
        text.replace(QLatin1Char('\n'), QChar(11));
    result.kind = OfficeTokenResult::Text;
    result.text = text;
    return result;
}

void OfficeTokenEvaluator::refuseFile(const QString &path)
{
    if (!tooLarge.contains(path))
        tooLarge.append(path);
}

QStringList OfficeTokenEvaluator::tooLargeFiles() const
{
    return tooLarge;
}

QStringList OfficeTokenEvaluator::unplaceablePictures() const
{
    return unplaceable;
}

OfficeTokenResult OfficeTokenEvaluator::barcode(const QString &value)
{
    OfficeTokenResult result;
    // A picture of some other code would print as a barcode no reader
    // takes, or as another number's.
    const QString digits = eanDigits(value);
    if (digits.isEmpty()) {
        const QString line = QStringLiteral("Barcode: \"%1\" is no EAN-13 number").arg(value);
        report(line, line);
        return result;
    }
    if (!plainFileName(value))
        return result;
    EanBarcode ean(digits);
    const QImage image = ean.picture();
    if (image.isNull())
        return result;
    QDir work(context.workDir);
    work.mkpath(QStringLiteral(".img"));
    // Under a name marked with this process's id: never a file of the
    // user's, and a fill killed before it removes its pictures leaves ones
    // the next fill knows as leftovers.
    const QString path =
        work.absoluteFilePath(QStringLiteral(".img/") + ProcessMark::prefix() + QStringLiteral("barcode_%1.png").arg(value));
    QString written = barcodeFiles.value(path);
    if (written.isEmpty()) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return result;
        // Never through a link at the name.
        if (!ReplacingFile::write(path, png))
            return result;
        written = path;
        barcodeFiles.insert(path, written);
        barcodes.append(written);
    }
    result.kind = OfficeTokenResult::Picture;
    result.picturePath = written;
    return result;
}
