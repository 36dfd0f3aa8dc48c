/*
 * Runs Qt Test cases on ReplacingFile, the Word and Excel fills and the blank template writers,
 * each inside a fresh temporary folder. In that folder, work receives the templates, copied from
 * fixtures in init, and the output, while outside holds one file no case may change. Most cases
 * plant a link or a fault, run a write, then compare snapshot trees taken before and after and
 * look for temporary files left behind. A shell script set as the bridge's program copies files
 * instead of converting them, so the .doc and .xls paths run on package bytes. A marker file
 * beside the script makes saving to those formats fail.
 */
#include "BlankExcelTemplate.h"
#include "BlankHtmlTemplate.h"
#include "BlankWordTemplate.h"
#include "DocxWord.h"
#include "ExcelFiller.h"
#include "LibreOfficeBridge.h"
#include "OfficeOutput.h"
#include "OoxmlPackage.h"
#include "RecordingExcelBackend.h"
#include "ReplacingFile.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "UrlOpener.h"
#include "WordFiller.h"
#include "WordRecorder.h"
#include "XlsxExcelBackend.h"
#include "cmn.h"
#include "omObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// Files a fill or a blank template writes replace what stands at their
// names and never write through a link; a fill that fails leaves the
// earlier output, the pictures folder and nothing else behind.
namespace {

// Returns an empty array for a file that cannot be opened, so a missing file reads the same as an
// empty one; callers that need a real file check isEmpty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first. A failed open or short write is recorded by QVERIFY or QCOMPARE,
// which return from this helper only, not from the calling case.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every name in a folder tree with what it holds (a link: where it points).
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to dir. A link's value is its target, so the link is recorded
    // without being read or descended through, and a folder's value is the word folder. Equal
    // snapshots therefore mean nothing was added, removed, retargeted or changed. For outside at
    // the start, this holds one entry: secret.txt with its text.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(dir).relativeFilePath(path);
        if (info.isSymLink())
            files.insert(name, "link to " + info.symLinkTarget().toUtf8());
        else if (info.isFile())
            files.insert(name, readAll(path));
        else
            files.insert(name, "folder");
    }
    return files;
}

// Looks only at the folder's own files, not at subfolders, and keeps the names ReplacingFile
// counts as its temporaries; an empty result means no write left one behind.
QStringList hiddenWork(const QString &dir)
{
    QStringList names;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ReplacingFile::isTemporaryName(name))
            names << name;
    return names;
}

// A converter standing in for LibreOffice: a "conversion" copies the file,
// so a package renamed .doc/.xls goes through the bridge both ways. With
// "<script>.fail" present, converting to .doc/.xls (the save) fails.
QString fakeSoffice(const QString &dir)
{
    // The script reads --convert-to and --outdir, ignores other options, and copies each file
    // argument to <outdir>/<base>.<format>. A package named x.doc converted to docx thus comes out
    // as x.docx with the same bytes. The .fail marker is checked only when the format is doc or
    // xls.
    const QString path = QDir(dir).absoluteFilePath(QStringLiteral("soffice"));
    writeFile(path, "#!/bin/sh\n"
                    "fmt=; out=\n"
                    "while [ $# -gt 0 ]; do\n"
                    "  case \"$1\" in\n"
                    "    --convert-to) fmt=$2; shift ;;\n"
                    "    --outdir) out=$2; shift ;;\n"
                    "    -*) ;;\n"
                    "    *) case \"$fmt\" in doc|xls) [ -e \"$0.fail\" ] && exit 1 ;; esac\n"
                    "       base=$(basename \"$1\"); base=${base%.*}\n"
                    "       mkdir -p \"$out\" && cp \"$1\" \"$out/$base.$fmt\" || exit 1 ;;\n"
                    "  esac\n"
                    "  shift\n"
                    "done\n");
    // Owner-only read, write and execute, so the bridge can run the script as a program.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// One record, one template, one layer: what a template button does.
class Filling
{
public:
    // Builds the object, field list and token values that a fill uses: word kinds get Client with
    // Name, the others Inv with Number, and each gets a Code field that feeds the barcode token.
    Filling(const QString &kind, const QString &workDir) : m_kind(kind), m_work(workDir)
    {
        translator.load(QStringLiteral("English"));
        const bool word = kind.startsWith(QLatin1String("word"));
        object = std::make_unique<omObject>(3, word ? QStringLiteral("Client") : QStringLiteral("Inv"), 3);
        object->fields << omFieldPtr(createField(ftString, 1, word ? QStringLiteral("Name") : QStringLiteral("Number"),
                                                 true, 0))
                       << omFieldPtr(createField(ftString, 2, QStringLiteral("Code"), true, 0));
        context.fields = walkTemplateFields(object.get(), {}).fields;
        // Ann and 17 are the main field values, which end up in the output's name, as outputPath
        // shows.
        if (word)
            context.values = {{"[Client.Name]", "Ann"}, {"[Client.Code]", code()}};
        else
            context.values = {{"[Inv.Number]", "17"}, {"[Inv.Code]", code()}};
        context.translator = &translator;
        context.dateFormat = QStringLiteral("dd.MM.yyyy");
        context.workDir = workDir;
    }

    QString code() const { return m_kind.startsWith(QLatin1String("word")) ? "4006381333931" : "400638133393"; }
    QString barcodePath() const { return QDir(m_work).filePath(".img/barcode_" + code() + ".png"); }

    // The template: the fixture with a barcode token, at a name that gives
    // the output its name.
    QString templatePath(const QString &suffix) const
    {
        return QDir(m_work).filePath((m_kind.startsWith(QLatin1String("word")) ? "Client/Letter." : "Inv/Invoice.")
                                     + suffix);
    }
    // Output lands in .doc under work, named after the object, the template's base name and the
    // main field value, such as .doc/Client.Letter.Ann.docx for the Word fill.
    QString outputPath(const QString &suffix) const
    {
        return QDir(m_work).filePath((m_kind.startsWith(QLatin1String("word")) ? ".doc/Client.Letter.Ann."
                                                                                : ".doc/Inv.Invoice.17.")
                                     + suffix);
    }
    static QString fixture(const QString &kind)
    {
        return kind.startsWith(QLatin1String("word")) ? TestEnv::sourceFile("fixtures/word/template.docx")
                                                      : TestEnv::sourceFile("fixtures/invoice-template.xlsx");
    }

    // Fills with the real layer ("word", "excel") or a recording one
    // ("word-recorder", "excel-recorder") given a fault: "later" (a step
    // after the open fails) or "save".
    bool fill(const QString &suffix, const QString &fault = QString())
    {
        // Cleared on each call, so boxes holds only this fill's messages.
        boxes.clear();
        const auto say = [this](const QString &text) { boxes << text; };
        if (m_kind == QLatin1String("word") || m_kind == QLatin1String("word-recorder")) {
            WordFillJob job;
            job.templatePath = templatePath(suffix);
            job.suffix = suffix;
            job.objectName = object->name;
            job.mainKey = mainFieldKey(object.get(), {});
            job.context = context;
            // The real Word layer does not use the fault argument, so its corrupt and save faults
            // come from the template file or the script's .fail marker.
            if (m_kind == QLatin1String("word")) {
                DocxWord word;
                word.setVersion(DocxWord::version);
                return WordFiller(word, nullptr, say).fill(job) == WordFiller::Filled;
            }
            // The recorder offers a text with the name token and one barcode hit; saveSucceeds and
            // nullObjects make the save, or a step after the open, fail as the fault asks.
            WordRecorder word;
            word.text = QStringLiteral("[Client.Name] [Barcode(Client.Code)]");
            word.findHits[QStringLiteral("[Barcode(Client.Code)]")] = 1;
            word.saveSucceeds = fault != QLatin1String("save");
            if (fault == QLatin1String("later"))
                word.nullObjects.insert(QStringLiteral("InlineShapes"));
            return WordFiller(word, nullptr, say).fill(job) == WordFiller::Filled;
        }
        // The real Excel layer also ignores fault. The recorder's cells (1,1) and (2,1) hold the
        // number and barcode tokens, and failSave and failPictures apply the fault.
        std::unique_ptr<ExcelLayer> layer;
        if (m_kind == QLatin1String("excel")) {
            layer = std::make_unique<XlsxExcelBackend>();
        } else {
            auto recorder = std::make_unique<RecordingExcelBackend>();
            recorder->sheets.resize(1);
            recorder->sheets[0].cells = {{{1, 1}, QStringLiteral("[Inv.Number]")},
                                         {{2, 1}, QStringLiteral("[Barcode(Inv.Code)]")}};
            recorder->failSave = fault == QLatin1String("save");
            recorder->failPictures = fault == QLatin1String("later");
            layer = std::move(recorder);
        }
        ExcelFiller filler(*layer, context);
        filler.locale = QLocale::c();
        filler.message = say;
        // A non-empty path returned by ExcelFiller counts as a filled document.
        return !filler.fill(templatePath(suffix), suffix, object.get(), {}).isEmpty();
    }

    Translator translator;
    std::unique_ptr<omObject> object;
    TemplateContext context;
    QStringList boxes;

private:
    QString m_kind;
    QString m_work;
};

} // namespace

class tst_safeWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void replacingFileReplacesALink();
    void replacingFileFailureLeavesTheName();
    void replacingFileKeepsTheRights();
    void barcodeAtALinkOutside_data();
    void barcodeAtALinkOutside();
    void outputAtALinkOutside_data();
    void outputAtALinkOutside();
    void failedFillLeavesThePreviousOutput_data();
    void failedFillLeavesThePreviousOutput();
    void foldersThatAreLinksAreUsed();
    void blankTemplatesReplaceALink_data();
    void blankTemplatesReplaceALink();

private:
    // Removed, with everything inside it, when cleanup resets it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString work;    // the program's current directory
    QString outside; // a folder no fill may write into
    QString soffice;
};

void tst_safeWrites::initTestCase()
{
    // Every URL is answered true and nothing is opened, so a fill that opens its result launches
    // nothing.
    UrlOpener::setHandler([](const QUrl &) { return true; });
}

// Puts back the default handler and clears the bridge's program and profile settings made in init.
void tst_safeWrites::cleanupTestCase()
{
    UrlOpener::setHandler({});
    LibreOfficeBridge::setProgram(QString());
    LibreOfficeBridge::setProfileDir(QString());
}

void tst_safeWrites::init()
{
    // Made under the current folder, not the system's temporary one; QTemporaryDir replaces XXXXXX
    // so each case gets its own name.
    m_dir = std::make_unique<QTemporaryDir>(QDir::current().filePath(QStringLiteral("case-XXXXXX")));
    QVERIFY(m_dir->isValid());
    work = m_dir->filePath(QStringLiteral("work"));
    outside = m_dir->filePath(QStringLiteral("outside"));
    QDir().mkpath(work);
    QDir().mkpath(outside);
    writeFile(outside + "/secret.txt", "the user's own file");
    soffice = fakeSoffice(m_dir->path());
    LibreOfficeBridge::setProgram(soffice);
    // The profile folder lives in the case folder too, so it goes away with it.
    LibreOfficeBridge::setProfileDir(m_dir->filePath(QStringLiteral("profile")));
    // The package formats stand in for .doc and .xls too (see fakeSoffice).
    for (const auto &[kind, suffixes] : QList<QPair<QString, QStringList>>{{"word", {"docx", "doc"}},
                                                                          {"excel", {"xlsx", "xls"}}}) {
        for (const QString &suffix : suffixes) {
            // Four templates result: Client/Letter.docx and .doc from the Word fixture, and
            // Inv/Invoice.xlsx and .xls from the Excel one.
            const QString path = Filling(kind, work).templatePath(suffix);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(QFile::copy(Filling::fixture(kind), path));
        }
    }
}

void tst_safeWrites::cleanup()
{
    m_dir.reset();
}

// write on a link makes a regular file at the name and leaves the target untouched; no temporary
// stays in work afterwards.
void tst_safeWrites::replacingFileReplacesALink()
{
    const QString name = work + "/a.txt";
    QVERIFY(QFile::link(outside + "/secret.txt", name));
    QString error;
    QVERIFY2(ReplacingFile::write(name, "new", &error), qPrintable(error));
    QCOMPARE(readAll(outside + "/secret.txt"), QByteArray("the user's own file"));
    QVERIFY(!QFileInfo(name).isSymLink());
    QCOMPARE(readAll(name), QByteArray("new"));
    QVERIFY(hiddenWork(work).isEmpty());

    // A dangling link is replaced the same way; nothing is made at its target.
    QVERIFY(QFile::link(outside + "/none.txt", work + "/b.txt"));
    QVERIFY(ReplacingFile::write(work + "/b.txt", "b"));
    QVERIFY(!QFileInfo::exists(outside + "/none.txt"));
    QCOMPARE(readAll(work + "/b.txt"), QByteArray("b"));

    // commitIfFree leaves a taken name alone: the bytes stay in a hidden
    // file beside it until the object goes.
    {
        // The scope ends before the last check, so destroying the object must remove its hidden
        // file. The temporary keeps the target's suffix, txt here.
        ReplacingFile file(name);
        QVERIFY(file.open());
        QVERIFY(file.write("other"));
        QVERIFY(!file.commitIfFree());
        QVERIFY(file.taken());
        QCOMPARE(readAll(name), QByteArray("new"));
        QCOMPARE(readAll(file.temporaryPath()), QByteArray("other"));
        QCOMPARE(QFileInfo(file.temporaryPath()).suffix(), QString("txt"));
        QCOMPARE(hiddenWork(work).size(), 1);
    }
    QVERIFY(hiddenWork(work).isEmpty());
}

// Unlike the other cases, this file is made in the current folder itself rather than in the case's
// temporary folder.
void tst_safeWrites::replacingFileKeepsTheRights()
{
    // A private document replaced stays private.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("private.docx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(ReplacingFile::write(path, "new"));
    // Qt's User flags describe the current user's access; that user owns the file, so the owner's
    // read and write show up under both.
    QCOMPARE(QFile(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser);
}

void tst_safeWrites::replacingFileFailureLeavesTheName()
{
    // A folder at the name: the rename fails, the folder stays, no new file is left.
    QDir().mkpath(work + "/taken/inner");
    QString error;
    QVERIFY(!ReplacingFile::write(work + "/taken", "x", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(work + "/taken/inner").isDir());
    QVERIFY(hiddenWork(work).isEmpty());

    // Cancelled: the old file keeps its bytes.
    writeFile(work + "/old.txt", "old");
    {
        // The object goes out of scope without a commit, which cancels it; its temporary must go
        // too.
        ReplacingFile file(work + "/old.txt");
        QVERIFY(file.open());
        QVERIFY(file.write("half"));
    }
    QCOMPARE(readAll(work + "/old.txt"), QByteArray("old"));
    QVERIFY(hiddenWork(work).isEmpty());

    // No folder to write in.
    QVERIFY(!ReplacingFile::write(work + "/missing/x.txt", "x", &error));
}

void tst_safeWrites::barcodeAtALinkOutside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Word") << "word" << "docx";
    QTest::newRow("Excel") << "excel" << "xlsx";
}

// The fill's barcode picture name is already a link to outside/secret.txt. The fill must still
// succeed with no message, leave outside as it was, and get the picture into the document.
void tst_safeWrites::barcodeAtALinkOutside()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    Filling filling(kind, work);
    QDir(work).mkpath(".img");
    QVERIFY(QFile::link(outside + "/secret.txt", filling.barcodePath()));
    const auto outsideBefore = snapshot(outside);
    const auto imgBefore = snapshot(work + "/.img");

    QVERIFY(filling.fill(suffix));
    QVERIFY(filling.boxes.isEmpty());
    QCOMPARE(snapshot(outside), outsideBefore); // the target byte-identical, nothing new there
    QCOMPARE(snapshot(work + "/.img"), imgBefore); // the link left, this fill's picture gone

    // The barcode still reached the document.
    OoxmlPackage package;
    QVERIFY(package.open(filling.outputPath(suffix)));
    QVERIFY(package.partNames().filter(QStringLiteral("/media/")).size() >= 1);
}

void tst_safeWrites::outputAtALinkOutside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Word .docx") << "word" << "docx";
    QTest::newRow("Word .doc") << "word" << "doc";
    QTest::newRow("Excel .xlsx") << "excel" << "xlsx";
    QTest::newRow("Excel .xls") << "excel" << "xls";
}

void tst_safeWrites::outputAtALinkOutside()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    Filling filling(kind, work);
    QDir(work).mkpath(".doc");
    const QString out = filling.outputPath(suffix);
    // The output name is a link to outside/secret.txt before the fill runs; afterwards a regular
    // file must stand there.
    QVERIFY(QFile::link(outside + "/secret.txt", out));
    const auto before = snapshot(outside);

    QVERIFY2(filling.fill(suffix), qPrintable(filling.boxes.join(' ')));
    QCOMPARE(snapshot(outside), before);
    QVERIFY(!QFileInfo(out).isSymLink());
    OoxmlPackage package;
    QVERIFY(package.open(out)); // the filled document (the fake converter keeps the package)
    QVERIFY(hiddenWork(work + "/.doc").isEmpty());
}

void tst_safeWrites::failedFillLeavesThePreviousOutput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");
    // A damaged template is named, not its working copy in ".doc"; a save that fails names the output.
    QTest::newRow("Word, corrupt template") << "word" << "docx" << "corrupt" << "The template %1 is damaged and cannot be filled.";
    QTest::newRow("Word .doc, corrupt template") << "word" << "doc" << "corrupt" << "The template %1 is damaged and cannot be filled.";
    // The .doc and .xls save rows fail through the script's .fail marker. box is the start of the
    // message, and the output's native path follows it.
    QTest::newRow("Word .doc, the save fails") << "word" << "doc" << "save" << "Unable to save file\n";
    // An empty box means the failing fill must show no message at all.
    QTest::newRow("Word, a later step fails") << "word-recorder" << "docx" << "later" << "";
    QTest::newRow("Word, the save fails") << "word-recorder" << "docx" << "save" << "Unable to save file\n";
    QTest::newRow("Excel, corrupt template") << "excel" << "xlsx" << "corrupt" << "The template %1 is damaged and cannot be filled.";
    QTest::newRow("Excel .xls, the save fails") << "excel" << "xls" << "save" << "Unable to save file\n";
    QTest::newRow("Excel, a later step fails") << "excel-recorder" << "xlsx" << "later" << "";
    QTest::newRow("Excel, the save fails") << "excel-recorder" << "xlsx" << "save" << "Unable to save file\n";
}

void tst_safeWrites::failedFillLeavesThePreviousOutput()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QFETCH(QString, fault);
    QFETCH(QString, box);
    Filling filling(kind, work);
    const QString out = filling.outputPath(suffix);
    const QString templatePath = filling.templatePath(suffix);
    const QByteArray good = readAll(templatePath);
    QDir(work).mkpath(".img");
    writeFile(work + "/.img/barcode_user.png", "the user's picture");
    const auto img = snapshot(work + "/.img");

    // Applies the fault and runs the fill, then puts the good template back and removes the
    // marker, so the successful fill that follows runs against intact files.
    const auto failing = [&] {
        // Keeping the first half of the bytes damages the package; a 1000-byte template becomes
        // its first 500.
        if (fault == QLatin1String("corrupt"))
            writeFile(templatePath, good.left(good.size() / 2));
        if (fault == QLatin1String("save"))
            writeFile(soffice + ".fail", "");
        const bool filled = filling.fill(suffix, fault);
        writeFile(templatePath, good);
        QFile::remove(soffice + ".fail");
        return filled;
    };
    const auto checkBox = [&] {
        if (box.isEmpty()) {
            QCOMPARE(filling.boxes, QStringList());
        } else {
            QCOMPARE(filling.boxes.size(), 1);
            // %1 takes the template's native path; otherwise the output's native path is appended,
            // as in "Unable to save file", a newline, then the path.
            const QString named = box.contains("%1") ? box.arg(QDir::toNativeSeparators(templatePath))
                                                     : box + QDir::toNativeSeparators(out);
            QVERIFY2(filling.boxes.first().startsWith(named), qPrintable(filling.boxes.first()));
        }
    };

    // A first fill that fails leaves nothing at the output's name.
    QVERIFY(!failing());
    checkBox();
    // Neither a file nor a link may stand at the output name.
    QVERIFY(!QFileInfo::exists(out) && !QFileInfo(out).isSymLink());
    // .doc must hold no temporaries or partial files either; entryList is also empty when the
    // folder was never made.
    QCOMPARE(QDir(work + "/.doc").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(snapshot(work + "/.img"), img);

    // After a successful one, a failed fill leaves its output byte-identical.
    QVERIFY(filling.fill(suffix));
    const QByteArray previous = readAll(out);
    QVERIFY(!previous.isEmpty());
    // After a successful fill, .img still matches the first snapshot, so the fill leaves no
    // barcode picture there and the user's picture stays.
    QCOMPARE(snapshot(work + "/.img"), img);
    QVERIFY(!failing());
    checkBox();
    QCOMPARE(readAll(out), previous);
    // Only the earlier output remains in .doc.
    QCOMPARE(QDir(work + "/.doc").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(out).fileName()});
    QCOMPARE(snapshot(work + "/.img"), img); // the barcodes as the last successful fill left them
}

// Links the user made for .doc and .img are written through, not replaced: the output appears in
// outside/docs, and outside/pictures ends up empty.
void tst_safeWrites::foldersThatAreLinksAreUsed()
{
    // ".doc" and ".img" the user made links to folders elsewhere.
    QDir().mkpath(outside + "/docs");
    QDir().mkpath(outside + "/pictures");
    QVERIFY(QFile::link(outside + "/docs", work + "/.doc"));
    QVERIFY(QFile::link(outside + "/pictures", work + "/.img"));
    Filling filling("word", work);
    QVERIFY(filling.fill("docx"));
    QVERIFY(QFileInfo(work + "/.doc").isSymLink());
    QCOMPARE(QDir(outside + "/docs").entryList(QDir::Files | QDir::Hidden), QStringList{"Client.Letter.Ann.docx"});
    QCOMPARE(QDir(outside + "/pictures").entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_safeWrites::blankTemplatesReplaceALink_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Html") << "html";
    QTest::newRow("Word") << "docx";
    QTest::newRow("Excel") << "xlsx";
}

void tst_safeWrites::blankTemplatesReplaceALink()
{
    QFETCH(QString, suffix);
    // Client already exists under work, because init copied the Letter templates there.
    const QString path = work + "/Client/New." + suffix;
    QVERIFY(QFile::link(outside + "/secret.txt", path));
    const auto before = snapshot(outside);
    Translator translator;
    translator.load(QStringLiteral("English"));
    bool written = false;
    // Html goes through BlankHtmlTemplate, docx through createBlankWord with the real Word layer,
    // and xlsx through BlankExcelTemplate with one Name cell.
    if (suffix == QLatin1String("html")) {
        written = BlankHtmlTemplate::write(path, "<html></html>");
    } else if (suffix == QLatin1String("docx")) {
        DocxWord word;
        written = createBlankWord(word, nullptr, path, QStringLiteral("\nName - [Client.Name]"), work, &translator,
                                  [](const QString &) {});
    } else {
        XlsxExcelBackend excel;
        written = BlankExcelTemplate(excel, &translator).write(path, {{1, 1, QStringLiteral("Name")}});
    }
    QVERIFY(written);
    QCOMPARE(snapshot(outside), before);
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(QFileInfo(path).size() > 0);
    // No temporary stays beside the written template.
    QVERIFY(hiddenWork(work + "/Client").isEmpty());
}

VESK_TEST_MAIN(tst_safeWrites)
#include "tst_safeWrites.moc"
