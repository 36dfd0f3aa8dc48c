// The barcode a Word and an Excel fill put in place of [Barcode(Inv.Code)],
// read back by an independent reader (ZXingReader) from the picture the
// filled document holds: a value that is an EAN-13 number gives a code that
// reads as it, anything else no picture and the token as typed.
#include "BlankWordTemplate.h"
#include "DebugOutput.h"
#include "DocxWord.h"
#include "ExcelFiller.h"
#include "OoxmlPackage.h"
#include "TestEnv.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "XlsxExcelBackend.h"
#include "omNumberField.h"
#include "omObject.h"
#include "omStringField.h"
#include "xlsxParts.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

namespace {

// Both templates hold this token; a fill either replaces it with a picture or leaves it exactly as
// typed.
const QString token = QStringLiteral("[Barcode(Inv.Code)]");

// A free variable because a Qt message handler is a plain function with no object to hold state.
QStringList debugLines;
void recordDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only debug messages that begin with "Barcode" are kept, so other debug output from a fill
    // cannot upset the exact comparisons.
    if (type == QtDebugMsg && message.startsWith(QLatin1String("Barcode")))
        debugLines.append(message);
}

// What ZXingReader reads of the picture: its text, or what it says.
QString decoded(const QByteArray &png, const QString &name)
{
    // The reader takes a file path, so the picture goes to a file in the current folder first; a
    // short write is reported instead of decoded.
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return QStringLiteral("not written");
    file.close();
    QProcess reader;
    // Merged channels let the reader's error text come back as the result, where the failure
    // message shows it.
    reader.setProcessChannelMode(QProcess::MergedChannels);
    // Limiting the reader to EAN-13 makes a picture that only reads as some other format fail the
    // comparison.
    reader.start(QStandardPaths::findExecutable(QStringLiteral("ZXingReader")),
                 {QStringLiteral("-1"), QStringLiteral("-format"), QStringLiteral("EAN-13"), name});
    // waitForFinished also returns false when the executable could not start, so that case reads
    // as timed out too.
    if (!reader.waitForFinished(60000))
        return QStringLiteral("timed out");
    // "<file> <format> \"<text>\"" a code, one line each.
    const QString out = QString::fromUtf8(reader.readAll()).trimmed();
    const QString prefix = name + QStringLiteral(" EAN-13 \"");
    // Only one line of the expected form yields the text between the quotes. For example, read.png
    // EAN-13 "4006381333931" gives 4006381333931. Several codes or an error message come back
    // whole, so the comparison shows them.
    return out.startsWith(prefix) && out.endsWith(QLatin1Char('"')) && !out.contains(QLatin1Char('\n'))
        ? out.mid(prefix.size(), out.size() - prefix.size() - 1)
        : out;
}

} // namespace

class tst_barcodeFills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Removes the handler that initTestCase installs, so nothing is swallowed after the suite.
    void cleanupTestCase() { UrlOpener::setHandler(nullptr); }
    void pictureReadsAsTheValue_data();
    void pictureReadsAsTheValue();
};

void tst_barcodeFills::initTestCase()
{
    // Without the reader on the path, the whole suite fails here instead of case by case.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ZXingReader")).isEmpty(),
             "ZXingReader (zxing-cpp-tools) is needed");
    // Every URL a fill hands to the desktop is swallowed and reported as opened.
    UrlOpener::setHandler([](const QUrl &) { return true; });
    // The two templates, made by the program's own writers.
    QDir().mkpath(QStringLiteral("Inv"));
    DocxWord word;
    // The Word template carries the token inside running text, between "Code: " and " end".
    QVERIFY(createBlankWord(word, nullptr, QDir::current().absoluteFilePath(QStringLiteral("Inv/Letter.docx")),
                            QStringLiteral("Code: ") + token + QStringLiteral(" end"), QDir::currentPath(), nullptr,
                            {}));
    // The Excel template holds the token as an inline string in cell A1 of the first row.
    QVERIFY(xlsxParts::saveBook(
        QStringLiteral("Inv/Book.xlsx"),
        QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>").arg(token)));
}

void tst_barcodeFills::pictureReadsAsTheValue_data()
{
    QTest::addColumn<QString>("kind");     // "word" or "excel"
    QTest::addColumn<QString>("field");    // "text" or "number"
    QTest::addColumn<QString>("locale");   // the one the number was formatted in
    QTest::addColumn<QString>("value");    // as the fill gets it
    QTest::addColumn<QString>("expected"); // the 13 digits read, empty: no picture
    struct Row
    {
        const char *name, *field, *locale, *value, *expected;
    };
    // Expected codes are the value zero-padded to 12 digits plus a check digit. For "1" that is
    // 000000000001, with a weighted sum of 1 × 3 = 3 and a check digit of (10 − 3) % 10 = 7. Zero
    // decimals are dropped with either separator. A wrong check digit, 14 digits, a sign, a
    // fraction, an exponent, a space, a bare point or an empty value must give no picture.
    const Row rows[] = {
        {"1", "number", "C", "1", "0000000000017"},
        {"12 digits", "text", "C", "590123412345", "5901234123457"},
        {"number field with decimals", "number", "C", "123456789012.00", "1234567890128"},
        {"number field with a decimal comma", "number", "de_DE", "123456789012,00", "1234567890128"},
        {"text with leading zeros", "text", "C", "0012345", "0000000123457"},
        {"13 digits, right check digit", "text", "C", "4006381333931", "4006381333931"},
        {"13 digits, leading zero", "text", "C", "0000000123457", "0000000123457"},
        {"13 digits, wrong check digit", "text", "C", "4006381333932", ""},
        {"14 digits", "text", "C", "40063813339310", ""},
        {"negative", "number", "C", "-5", ""},
        {"plus sign", "text", "C", "+5", ""},
        {"fraction", "number", "C", "1.5", ""},
        {"exponent", "text", "C", "1e3", ""},
        {"a space", "text", "C", " 12", ""},
        {"a point and no digits", "text", "C", "12.", ""},
        {"empty", "text", "C", "", ""},
    };
    // Every row runs against both templates, so Word and Excel must agree on each value.
    for (const char *kind : {"word", "excel"})
        for (const Row &r : rows)
            QTest::addRow("%s: %s", kind, r.name)
                << QString::fromLatin1(kind) << QString::fromLatin1(r.field) << QString::fromLatin1(r.locale)
                << QString::fromLatin1(r.value) << QString::fromLatin1(r.expected);
}

void tst_barcodeFills::pictureReadsAsTheValue()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The default locale before the change; the scope guard restores it on any exit, including a
    // failed check that returns early.
    const QLocale pinned;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(pinned); });

    omObject inv(3, QStringLiteral("Inv"), 2);
    if (field == QLatin1String("number")) {
        // Two decimals, so the number rows arrive formatted as in "123456789012.00" or with a
        // decimal comma.
        auto *number = new omNumberField(1, QStringLiteral("Code"), true, 0);
        number->decimals = 2;
        inv.fields << omFieldPtr(number);
    } else {
        inv.fields << omFieldPtr(new omStringField(1, QStringLiteral("Code"), true, 0));
    }
    TemplateContext context;
    context.fields = walkTemplateFields(&inv, {}).fields;
    // The value goes in verbatim under the field's bracketed token, so the fill sees exactly the
    // row's text.
    context.values = {{QStringLiteral("[Inv.Code]"), value}};
    context.workDir = QDir::currentPath();
    context.dateFormat = QStringLiteral("dd.MM.yyyy");

    // Debug output is switched on and the recording handler installed only around the fill, so the
    // recorded lines come from the fill alone.
    enableDebugOutput();
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    QString out;
    QStringList messages;
    if (kind == QLatin1String("word")) {
        DocxWord word;
        word.setVersion(DocxWord::version);
        // Collects every message the Word fill would show; the case fails below if there is any.
        WordFiller filler(word, nullptr, [&messages](const QString &m) { messages << m; });
        WordFillJob job;
        job.templatePath = QDir::current().absoluteFilePath(QStringLiteral("Inv/Letter.docx"));
        job.suffix = QStringLiteral("docx");
        job.objectName = QStringLiteral("Inv");
        job.context = context;
        // Only a Filled result gives an output path; any other result leaves out empty, and the
        // next check fails with the collected messages.
        if (filler.fill(job) == WordFiller::Filled)
            out = filler.outputPath();
    } else {
        XlsxExcelBackend excel;
        ExcelFiller filler(excel, context);
        // The Excel filler formats with the default locale that this row set.
        filler.locale = QLocale();
        out = filler.fill(QDir::current().absoluteFilePath(QStringLiteral("Inv/Book.xlsx")), QStringLiteral("xlsx"),
                          &inv, {});
    }
    qInstallMessageHandler(previous);
    QVERIFY2(!out.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    // Neither fill may have raised a message box.
    QVERIFY(TestEnv::boxes().isEmpty());

    OoxmlPackage filled;
    QVERIFY(filled.open(out));
    QStringList pictures;
    QByteArray text;
    // PNG parts are the candidate pictures, and all XML parts are joined so the token can be
    // searched for anywhere in the package.
    for (const QString &name : filled.partNames()) {
        if (name.endsWith(QLatin1String(".png")))
            pictures << name;
        else if (name.endsWith(QLatin1String(".xml")))
            text += filled.part(name);
    }
    if (expected.isEmpty()) {
        // No picture, the token as typed, and the log says why.
        QCOMPARE(pictures, QStringList());
        QVERIFY2(text.contains(token.toUtf8()), text.constData());
        // Exactly one debug line names the rejected value, quoted as given, even for the empty
        // value.
        QCOMPARE(debugLines, QStringList{QStringLiteral("Barcode: \"%1\" is no EAN-13 number").arg(value)});
        return;
    }
    QCOMPARE(pictures.size(), 1);
    // A picture stands where the token was, so no XML part may still hold the token.
    QVERIFY(!text.contains(token.toUtf8()));
    const QString read = decoded(filled.part(pictures.first()), QStringLiteral("read.png"));
    // A reader may give a code that starts with 0 as the 12-digit UPC-A.
    QVERIFY2(read == expected || QLatin1Char('0') + read == expected, qPrintable(read));
    // A value that becomes a code logs nothing.
    QCOMPARE(debugLines, QStringList());
}

VESK_TEST_MAIN(tst_barcodeFills)
#include "tst_barcodeFills.moc"
