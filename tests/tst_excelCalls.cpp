// The Excel filler's and the blank Excel template's calls over the Excel
// layer, recorded: their order, their arguments, and where they stop.
#include "BlankExcelTemplate.h"
#include "ExcelFiller.h"
#include "OfficeLockFile.h"
#include "OfficeOutput.h"
#include "ProcessMark.h"
#include "RecordingExcelBackend.h"
#include "RecordingProgress.h"
#include "TestEnv.h"
#include "Translator.h"
#include "Types.h"
#include "cmn.h"
#include "omObjLinkField.h"
#include "omObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
using Key = RecordingExcelBackend::CellKey;

// Object Inv (Name text, Num number) with the values Bob and 17.
struct Fixture
{
    // The object the fill reads. Its two fields are appended in the constructor, and those two
    // fields are what the template tokens refer to.
    omObject object{3, QStringLiteral("Inv"), 3};
    // Carries everything the filler reads besides the object: the token fields, their values, the
    // translator, the date format and the work folder that the output and picture folders are
    // taken from.
    TemplateContext context;
    Translator translator;
    // Each fixture has a folder of its own that is removed with it, so locks, leftovers and
    // outputs of one test never reach another.
    QTemporaryDir dir;
    QString templatePath;

    Fixture()
    {
        // The English texts are loaded so that the message box texts can be compared with English
        // strings.
        translator.load(QStringLiteral("English"));
        object.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
                      << omFieldPtr(createField(ftNumber, 2, QStringLiteral("Num"), true, 0));
        // Must run after the fields are appended in the lines above, or the walk finds none. The
        // lookup returns null for every id, so no linked object is followed.
        context.fields = walkTemplateFields(&object, [](int) { return nullptr; }).fields;
        // Keys are the tokens exactly as they stand in cells. Values are text even for the number
        // field; whether a cell is written as a number is decided in the fill (see
        // threeSheetsLastFirst).
        context.values = {{QStringLiteral("[Inv.Name]"), QStringLiteral("Bob")},
                          {QStringLiteral("[Inv.Num]"), QStringLiteral("17")}};
        context.translator = &translator;
        context.dateFormat = QStringLiteral("dd.MM.yyyy");
        context.workDir = dir.path();
        // The output name joins the object name, the template's base name and the value of
        // [Inv.Name]: Inv + "Inv form" + Bob gives "Inv.Inv form.Bob.xlsx" in the .doc folder, as
        // outputPath expects.
        templatePath = dir.filePath(QStringLiteral("Inv form.xlsx"));
        // The content is not a workbook. The cells the fill sees come from the recording backend's
        // sheets, so the file only has to exist and be copied; copyRefusedNamesTheCause rewrites
        // it to make that copy fail.
        QFile f(templatePath);
        f.open(QIODevice::WriteOnly);
        f.write("template");
    }

    // The path a successful fill returns; the failure tests compare against it as the place where
    // nothing may be saved.
    QString outputPath() const { return dir.filePath(QStringLiteral(".doc/Inv.Inv form.Bob.xlsx")); }

    // Builds a new filler on every call. progress may be null, in which case no progress events
    // are recorded. The call returns the output path, or an empty string when the fill stops.
    QString fill(RecordingExcelBackend &excel, RecordingProgress *progress = nullptr)
    {
        ExcelFiller filler(excel, context, progress);
        // The C locale keeps the text of numbers from depending on the machine's locale.
        filler.locale = QLocale::c();
        // The lookup returns null for any id, so linked objects resolve to nothing during the
        // fill.
        return filler.fill(templatePath, QStringLiteral("xlsx"), &object, [](int) { return nullptr; });
    }
};

// Builds the line the recording backend logs for a five-argument Replace on sheet N: the token,
// its value, then the three fixed arguments the filler passes, joined by " | ". For example,
// replaceCall(3, "[Inv.Num]", "17") gives "cells3.Replace(...) [Inv.Num] | 17 | 2 | 1 | true".
QString replaceCall(int sheet, const QString &what, const QString &with)
{
    return QStringLiteral("cells%1.Replace(QVariant, QVariant, QVariant, QVariant, QVariant) %2 | %3 | 2 | 1 | true")
        .arg(sheet)
        .arg(what, with);
}
}

// Each private slot is one test; the _data slots feed rows to the slot of the same name. Every
// test runs a real ExcelFiller or BlankExcelTemplate against a RecordingExcelBackend and compares
// the logged calls.
class tst_excelCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the recorded message boxes before each test, so every check on TestEnv::boxes() sees
    // only the boxes of the test that is running.
    void init() { TestEnv::clearBoxes(); }
    void threeSheetsLastFirst();
    void firstHitWithoutRow();
    void endlessSearchEnds();
    void longTexts_data();
    void longTexts();
    void pictureInEveryCell();
    void failedInsertEndsTheToken();
    void failedSaveIsReported();
    void openLockStopsBeforeExcel();
    void lockWithoutItsOffice_data();
    void lockWithoutItsOffice();
    void leftoversOfKilledFills();
    void copyRefusedNamesTheCause_data();
    void copyRefusedNamesTheCause();
    void outputName_data();
    void outputName();
    void blankTemplate();
    void blankTemplateWithoutExcel();
};

void tst_excelCalls::threeSheetsLastFirst()
{
    Fixture fx;
    RecordingExcelBackend excel;
    // The backend numbers sheets from 1 in its log, so sheets[2] appears as "sheet3". sheets[1] is
    // left empty to show a sheet with no hit.
    excel.sheets.resize(3);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}};
    // A Key is (row, column): Key{3, 2} is logged as B3 and Key{1, 1} as A1.
    excel.sheets[2].cells = {{Key{1, 1}, "No. [Inv.Num] of [Inv.Name]"}, {Key{3, 2}, "[Inv.Num]"}};
    RecordingProgress progress;
    const QString out = fx.fill(excel, &progress);
    QCOMPARE(out, fx.outputPath());
    QVERIFY(QFile::exists(out));
    // Excel opens a hidden working copy beside the output, gone after the fill.
    const QString openCall = "workbooks.Open(const QString&) ";
    // Takes the first logged Open call and strips the call text, which leaves the path of the
    // working copy the fill opened.
    const QString opened = excel.calls.filter(openCall).value(0).mid(openCall.size());
    QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(out).absolutePath());
    // The working copy's name is the process mark followed by six lowercase letters or digits and
    // .xlsx. That mark is what leftoversOfKilledFills relies on to find copies from killed fills.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(ProcessMark::prefix()) + "[a-z0-9]{6}\\.xlsx$")
                 .match(QFileInfo(opened).fileName())
                 .hasMatch(),
             qPrintable(opened));
    // The working copy is removed by the end of the fill; only the saved output stays.
    QVERIFY(!QFileInfo::exists(opened));

    // Pass 1 searches for "[" from the last sheet to the first. Row and Column are read on each
    // hit, and FindNext stops once it comes back to the first hit's cell. Sheet 2 has no hit, so
    // no Row is read there. Pass 2 replaces each distinct token once per sheet, in the order the
    // tokens were first found. Num comes before Name because sheet 3's A1 holds Num first. There
    // is no Quit: Excel is shown with the workbook active.
    const QStringList expected = {
        "new Excel.Application", "app.Visible = false", "app.DisplayAlerts = false", "app.Workbooks",
        openCall + opened, "workbook.Worksheets", "worksheets.Count()",
        // pass 1: the last worksheet first; the search stops back at its first hit
        "worksheets.Item( int ) 3", "sheet3.Activate()", "sheet3.Cells()", "cells3.Find(QVariant) [",
        "sheet3!A1.Row", "sheet3!A1.Column", "sheet3!A1.Activate()", "sheet3!A1.Value()",
        "cells3.FindNext(QVariant) sheet3!A1", "sheet3!B3.Activate()", "sheet3!B3.Row", "sheet3!B3.Column",
        "sheet3!B3.Value()", "cells3.FindNext(QVariant) sheet3!B3", "sheet3!A1.Activate()", "sheet3!A1.Row",
        "sheet3!A1.Column",
        "worksheets.Item( int ) 2", "sheet2.Activate()", "sheet2.Cells()", "cells2.Find(QVariant) [",
        "worksheets.Item( int ) 1", "sheet1.Activate()", "sheet1.Cells()", "cells1.Find(QVariant) [",
        "sheet1!A1.Row", "sheet1!A1.Column", "sheet1!A1.Activate()", "sheet1!A1.Value()",
        "cells1.FindNext(QVariant) sheet1!A1", "sheet1!A1.Activate()", "sheet1!A1.Row", "sheet1!A1.Column",
        // pass 2: both tokens of the two-token cell, in the order found, on every worksheet
        "worksheets.Item( int ) 3", "sheet3.Activate()", "sheet3.Cells()", replaceCall(3, "[Inv.Num]", "17"),
        replaceCall(3, "[Inv.Name]", "Bob"),
        "worksheets.Item( int ) 2", "sheet2.Activate()", "sheet2.Cells()", replaceCall(2, "[Inv.Num]", "17"),
        replaceCall(2, "[Inv.Name]", "Bob"),
        "worksheets.Item( int ) 1", "sheet1.Activate()", "sheet1.Cells()", replaceCall(1, "[Inv.Num]", "17"),
        replaceCall(1, "[Inv.Name]", "Bob"),
        "workbook.SaveAs " + out, "app.Visible = true", "workbook.Activate()"};
    QCOMPARE(excel.calls, expected);
    // Both tokens inside one text cell are replaced in place, and the text around them stays.
    QCOMPARE(excel.sheets[2].cells.value(Key{1, 1}), QStringLiteral("No. 17 of Bob"));
    QCOMPARE(excel.sheets[0].cells.value(Key{1, 1}), QStringLiteral("Bob"));
    // The number alone in its cell is a number; in a text it stays text.
    QCOMPARE(excel.sheets[2].numbers.keys(), QList<Key>{Key(3, 2)});
    // Records the progress bar's maximum, its steps, the moments it is shown and hidden, and the
    // two labels shown while Excel opens and the document is created.
    QCOMPARE(progress.events, QStringList({"max 5", "step", "show", "Opening Excel", "step", "step",
                                    "Creating document", "step", "hide"}));
    // A successful fill shows no message box.
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_excelCalls::firstHitWithoutRow()
{
    Fixture fx;
    RecordingExcelBackend excel;
    // Two sheets, so the search starts on sheet 2, which holds the only token.
    excel.sheets.resize(2);
    excel.sheets[1].cells = {{Key{2, 2}, "[Inv.Name]"}};
    // The backend is set up for sheet 2 so that the log, after Row and Column are read at the
    // first hit, goes straight to Quit.
    excel.sheetWithoutRow = 2;
    RecordingProgress progress;
    // The fill returns an empty path, and neither SaveAs nor Replace is logged.
    QVERIFY(fx.fill(excel, &progress).isEmpty());
    QCOMPARE(excel.calls.mid(excel.calls.indexOf("cells2.Find(QVariant) [")),
             QStringList({"cells2.Find(QVariant) [", "sheet2!B2.Row", "sheet2!B2.Column", "app.Quit()"}));
    // The progress bar is still hidden when the fill stops early, and no box is shown.
    QCOMPARE(progress.events.last(), QStringLiteral("hide"));
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_excelCalls::endlessSearchEnds()
{
    Fixture fx;
    RecordingExcelBackend excel;
    excel.sheets.resize(1);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}, {Key{2, 1}, "[Inv.Num]"}};
    // Without the stop at the first hit's cell, this would loop forever. The test checks that the
    // stop compares cells rather than counting calls.
    excel.endlessFindNext = true; // FindNext keeps answering the cell it was given
    QCOMPARE(fx.fill(excel), fx.outputPath());
    // Exactly one FindNext is made: its answer is the first hit's cell again, which ends the
    // search.
    QCOMPARE(excel.calls.count("cells1.FindNext(QVariant) sheet1!A1"), 1);
    // The token that was found is still replaced on the way to a successful save.
    QCOMPARE(excel.sheets[0].cells.value(Key{1, 1}), QStringLiteral("Bob"));
}

void tst_excelCalls::longTexts_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("pieces");
    // 255 characters fit in one Replace. Longer texts are split into pieces of at most 243
    // characters. 256 gives 243 + 13, and 600 gives 243 + 243 + 114.
    QTest::newRow("255") << 255 << QList<int>{255};
    QTest::newRow("256") << 256 << QList<int>{243, 13};
    QTest::newRow("600") << 600 << QList<int>{243, 243, 114};
}

void tst_excelCalls::longTexts()
{
    QFETCH(int, length);
    QFETCH(QList<int>, pieces);
    Fixture fx;
    QString text;
    // Cycles through a to z, so each piece's content differs from its neighbours and a misplaced
    // piece would show in the final cell text.
    for (int i = 0; i < length; ++i)
        text += QChar(QLatin1Char('a' + i % 26));
    // Overrides the fixture's "Bob" for this test only.
    fx.context.values.insert(QStringLiteral("[Inv.Name]"), text);
    RecordingExcelBackend excel;
    excel.sheets.resize(1);
    // The token sits between "<" and ">", so the final check also proves that the text around a
    // chained token is kept.
    excel.sheets[0].cells = {{Key{1, 1}, "<[Inv.Name]>"}};
    QVERIFY(!fx.fill(excel).isEmpty());

    const QString prefix = QStringLiteral("cells1.Replace(QVariant, QVariant, QVariant, QVariant, QVariant) ");
    QStringList replaces;
    // Collects every Replace on sheet 1. With a chained value this includes the final two-argument
    // Replace that removes the last tag.
    for (const QString &c : excel.calls)
        if (c.startsWith(QLatin1String("cells1.Replace(")))
            replaces << c;
    const bool chained = pieces.size() > 1;
    // A chained value needs one Replace per piece plus that final one. For 600 characters that
    // makes 3 + 1 = 4.
    QCOMPARE(replaces.size(), pieces.size() + (chained ? 1 : 0));
    QString tag;
    for (int i = 0; i < pieces.size(); ++i) {
        // Splits the logged arguments: token, value, and the three fixed arguments.
        const QStringList args = replaces[i].mid(prefix.size()).split(QStringLiteral(" | "));
        QCOMPARE(args.size(), 5);
        // The first Replace searches for the token itself. Each later one searches for the tag the
        // previous piece left behind.
        if (i == 0)
            QCOMPARE(args[0], QStringLiteral("[Inv.Name]"));
        else
            QCOMPARE(args[0], tag);
        if (chained) {
            // In a chain, each piece is followed by a 12-character tag that the next Replace looks
            // for. 243 + 12 = 255 keeps every value within the 255 limit checked below. For 600
            // characters the values are 255, 255 and 126 long.
            tag = args[1].right(12);
            QCOMPARE(args[1].size(), pieces[i] + 12);
            QVERIFY(args[1].size() <= 255);
        } else {
            QCOMPARE(args[1].size(), pieces[i]);
        }
    }
    if (chained)
        QCOMPARE(replaces.last(), "cells1.Replace(QVariant, QVariant) " + tag + " | (empty)");
    // The pieces put together, in order, give back the whole text between the brackets.
    QCOMPARE(excel.sheets[0].cells.value(Key{1, 1}), "<" + text + ">");
}

void tst_excelCalls::pictureInEveryCell()
{
    Fixture fx;
    // Pictures are read from .img in the work folder, named after the field's value: Bob gives
    // .img/Bob.png.
    QDir(fx.dir.path()).mkpath(QStringLiteral(".img"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = fx.dir.filePath(QStringLiteral(".img/Bob.png"));
    QVERIFY(picture.save(png));
    RecordingExcelBackend excel;
    excel.sheets.resize(2);
    // Sheet 1 has a picture token inside text at A1 and one alone at C4 (Key{4, 3}). Sheet 2 mixes
    // a picture token with a plain text token.
    excel.sheets[0].cells = {{Key{1, 1}, "a [image(Inv.Name)] b"}, {Key{4, 3}, "[image(Inv.Name)]"}};
    excel.sheets[1].cells = {{Key{2, 2}, "[image(Inv.Name)]"}, {Key{3, 3}, "[Inv.Name]"}};
    QVERIFY(!fx.fill(excel).isEmpty());
    // Insertions follow the search order: the last sheet first, then sheet 1's A1 before C4, as
    // Find and FindNext return them.
    QCOMPARE(excel.inserted, QStringList({"sheet2!B2 " + png, "sheet1!A1 " + png, "sheet1!C4 " + png}));
    // The picture's cells are emptied, text around the token included.
    QCOMPARE(excel.sheets[0].cells.size(), 0);
    // On a sheet with a picture, the plain token is still replaced in pass 2.
    QCOMPARE(excel.sheets[1].cells, (QMap<Key, QString>{{Key{3, 3}, "Bob"}}));
    // On each sheet, the picture search gets the Pictures collection before it searches. Each
    // hit's cell is activated and emptied before the picture is inserted there.
    const int at = excel.calls.indexOf("sheet1.Pictures()");
    QCOMPARE(excel.calls.mid(at, 7),
             QStringList({"sheet1.Pictures()", "cells1.Find(QVariant) [image(Inv.Name)]", "sheet1!A1.Row",
                          "sheet1!A1.Column", "sheet1!A1.Activate()", "sheet1!A1.SetValue(QVariant) \"\"",
                          "pictures1.Insert(QString) " + png}));
}

void tst_excelCalls::failedInsertEndsTheToken()
{
    Fixture fx;
    QDir(fx.dir.path()).mkpath(QStringLiteral(".img"));
    QImage picture(8, 8, QImage::Format_RGB32);
    QVERIFY(picture.save(fx.dir.filePath(QStringLiteral(".img/Bob.png"))));
    RecordingExcelBackend excel;
    // The backend is set to fail every picture insertion.
    excel.failInsert = true;
    excel.sheets.resize(1);
    // Two cells hold the same picture token, yet only one Insert is logged: after a failure, the
    // fill tries that token in no further cell.
    excel.sheets[0].cells = {{Key{1, 1}, "[image(Inv.Name)]"}, {Key{2, 1}, "[image(Inv.Name)]"}};
    // A failed picture does not stop the fill; the document is still saved.
    QVERIFY(!fx.fill(excel).isEmpty());
    QCOMPARE(excel.calls.count("pictures1.Insert(QString) " + fx.dir.filePath(QStringLiteral(".img/Bob.png"))), 1);
}

void tst_excelCalls::failedSaveIsReported()
{
    Fixture fx;
    RecordingExcelBackend excel;
    // The backend fails SaveAs with the message "disk full", which reappears in the box.
    excel.failSave = true;
    excel.sheets.resize(1);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}};
    QVERIFY(fx.fill(excel).isEmpty());
    // After the failed save, the fill quits Excel and makes no further calls.
    QCOMPARE(excel.calls.mid(excel.calls.indexOf("workbook.SaveAs " + fx.outputPath())),
             QStringList({"workbook.SaveAs " + fx.outputPath(), "app.Quit()"}));
    QCOMPARE(TestEnv::boxes().size(), 1);
    // The box joins a fixed text, the output path in native separators, and the backend's error
    // text, on three lines.
    QCOMPARE(TestEnv::boxes().first().text,
             "Unable to save file\n" + QDir::toNativeSeparators(fx.outputPath()) + "\ndisk full");
}

void tst_excelCalls::openLockStopsBeforeExcel()
{
    Fixture fx;
    QDir(fx.dir.path()).mkpath(QStringLiteral(".doc"));
    // An empty lock file beside the output gives no user, computer or time. The box shows "?" for
    // each.
    QFile lock(officeLockFile(fx.outputPath()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    // An earlier output at the same path must survive the refused fill unchanged.
    QFile old(fx.outputPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("filled before");
    old.close();
    RecordingExcelBackend excel;
    QVERIFY(fx.fill(excel).isEmpty());
    // The lock is checked before Excel is started: the backend logs nothing at all.
    QVERIFY(excel.calls.isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    // A lock that names no holder may still be held.
    QCOMPARE(TestEnv::boxes().first().text,
             "Failed to access file.\nThe document is open: its lock file " + QDir::toNativeSeparators(lock.fileName())
                 + " names ? on the computer ?, since ?.");
    // The earlier output still holds its old bytes; nothing was copied over it.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("filled before"));
}

void tst_excelCalls::lockWithoutItsOffice_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("blocks");
    // Each row names a holder case and whether the lock must block the fill. Only a lock no
    // running office uses, or one whose office is shown to run on another existing profile, lets
    // the fill go on.
    QTest::newRow("a profile no process uses") << "none" << false;
    QTest::newRow("an office running on its profile") << "running" << true;
    QTest::newRow("written on another computer") << "elsewhere" << true;
    QTest::newRow("an office with another HOME, on its default profile") << "home" << true;
    QTest::newRow("an office with another XDG_CONFIG_HOME, on its default profile") << "config" << true;
    QTest::newRow("an office whose XDG_CONFIG_HOME does not exist, on HOME's default profile")
        << "missing config" << true;
    QTest::newRow("an office on another profile by its environment") << "other" << false;
    QTest::newRow("an office whose profile cannot be known") << "unknown" << true;
    QTest::newRow("an office on its profile through a link") << "linked" << true;
    QTest::newRow("an office whose HOME is a link, on its default profile") << "linked home" << true;
    QTest::newRow("an office on another profile, the lock's profile gone") << "profile gone" << true;
    QTest::newRow("an office on a profile that is not there") << "office profile gone" << true;
}

// LibreOffice crashed and left its lock beside the output: the next fill
// removes it and goes on. A lock whose office runs, or that another
// computer wrote, still blocks, and the box names it with its holder. An
// office started without a profile runs on the default of its own
// environment (a snap or flatpak one has a HOME of its own); one whose
// environment names none may hold any lock. The office writes its profile's
// resolved path: one that reaches it through a link holds the lock, and so
// does any office when either profile folder is not there to compare.
void tst_excelCalls::lockWithoutItsOffice()
{
    QFETCH(QString, holder);
    QFETCH(bool, blocks);
    Fixture fx;
    QDir(fx.dir.path()).mkpath(QStringLiteral(".doc"));
    // No process uses this profile, unless the test starts one on it. A
    // crashed office leaves its profile.
    const QString crashed = fx.dir.filePath(QStringLiteral("profile-of-a-crash"));
    // In the "profile gone" case, the profile the lock names is never created.
    if (holder != "profile gone")
        QVERIFY(QDir().mkpath(crashed));
    // The lock names its profile as a file URL, as written into the lock below.
    QString profile = QUrl::fromLocalFile(crashed).toString();
    const QString home = fx.dir.filePath(QStringLiteral("snap-home"));
    // In these cases the lock names the default profile that an office would take from the test's
    // home. In "config" it names the one under that home's XDG_CONFIG_HOME.
    if (holder == "home" || holder == "missing config" || holder == "linked home")
        profile = QUrl::fromLocalFile(home + QStringLiteral("/.config/libreoffice/4")).toString();
    else if (holder == "config")
        profile = QUrl::fromLocalFile(home + QStringLiteral("/config/libreoffice/4")).toString();
    // The default profile must exist for the linked-home case, or the missing folder alone would
    // block.
    if (holder == "linked home")
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.config/libreoffice/4")));
    // The names the office is given: through links to the folders the lock names.
    const QString linkedProfile = fx.dir.filePath(QStringLiteral("profile-link"));
    const QString linkedHome = fx.dir.filePath(QStringLiteral("home-link"));
    // The links are made in every row. Only "linked" and "linked home" hand them to the office,
    // which must then be matched to the lock by resolved path.
    QVERIFY(QFile::link(crashed, linkedProfile));
    QVERIFY(QFile::link(home, linkedHome));
    // The user name written into the lock is the one the box must name.
    const passwd *pw = ::getpwuid(::getuid());
    const QString host = holder == "elsewhere" ? QStringLiteral("elsewhere") : QSysInfo::machineHostName();
    QFile lock(officeLockFile(fx.outputPath()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Writes the lock's fields, separated by commas: an empty first field, then user, computer,
    // time and profile URL, ending with ";". The box quotes user, computer and time from here.
    lock.write(QStringLiteral(",%1,%2,17.12.2026 04:30,%3;").arg(QString::fromLocal8Bit(pw->pw_name), host, profile)
                   .toUtf8());
    lock.close();
    // An office on that profile: a process named soffice.bin given it.
    QProcess office;
    // These cases start a script named soffice.bin that is told its profile on the command line.
    if (holder == "running" || holder == "linked" || holder == "profile gone" || holder == "office profile gone") {
        const QString script = fx.dir.filePath(QStringLiteral("soffice.bin"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nwhile :; do sleep 0.2; done\n"); // its sleep outlives it by a moment only
        f.close();
        // Only the owner may run the script, which is enough for QProcess to start it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString given = profile;
        // "linked" passes the link to the lock's profile. "profile gone" passes an existing but
        // different folder. "office profile gone" passes a folder that was never made.
        if (holder == "linked")
            given = QUrl::fromLocalFile(linkedProfile).toString();
        else if (holder == "profile gone")
            given = QUrl::fromLocalFile(fx.dir.path()).toString();
        else if (holder == "office profile gone")
            given = QUrl::fromLocalFile(fx.dir.filePath(QStringLiteral("no-profile"))).toString();
        office.start(script, {QStringLiteral("-env:UserInstallation=") + given, QStringLiteral("--headless")});
        QVERIFY(office.waitForStarted());
        // Waits until OfficeLockFile sees the given profile in use, so the fill below cannot run
        // before the process is visible.
        QTRY_VERIFY(OfficeLockFile::profileInUse(given));
    } else if (holder == "home" || holder == "config" || holder == "missing config" || holder == "other"
               || holder == "unknown" || holder == "linked home") {
        // A copy of sleep named as the office is, given no profile.
        const QString program = fx.dir.filePath(QStringLiteral("soffice.bin"));
        // A copy of sleep, so that the process name is soffice.bin while its arguments name no
        // profile. The office's profile must then come from its environment.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are cleared so that only the values set below reach the process.
        // "unknown" keeps HOME unset, so no default profile can be worked out.
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("HOME"));
        // The other profile must exist, or the missing folder would block as in "office profile
        // gone".
        if (holder == "other")
            QVERIFY(QDir().mkpath(fx.dir.filePath(QStringLiteral("other/.config/libreoffice/4"))));
        if (holder != "unknown")
            env.insert(QStringLiteral("HOME"), holder == "other"         ? fx.dir.filePath(QStringLiteral("other"))
                                               : holder == "linked home" ? linkedHome
                                                                         : home);
        // The office takes XDG_CONFIG_HOME only where that folder exists.
        if (holder == "config")
            QVERIFY(QDir().mkpath(home + QStringLiteral("/config")));
        // "missing config" points XDG_CONFIG_HOME at home/none, which is never made, so HOME's
        // default profile applies.
        if (holder == "config" || holder == "missing config")
            env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       home + QLatin1String(holder == "config" ? "/config" : "/none"));
        office.setProcessEnvironment(env);
        // Sixty seconds outlasts the fill; the process is killed right after it.
        office.start(program, {QStringLiteral("60")});
        QVERIFY(office.waitForStarted());
        // Reads the kernel's process name to confirm that the copy really runs as soffice.bin.
        QFile comm(QStringLiteral("/proc/%1/comm").arg(office.processId()));
        QVERIFY(comm.open(QIODevice::ReadOnly));
        QCOMPARE(comm.readAll(), QByteArray("soffice.bin\n"));
    }
    RecordingExcelBackend excel;
    excel.sheets.resize(1);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}};
    const QString out = fx.fill(excel);
    // The office is stopped whatever the fill did, so it does not outlive the test's folder.
    if (office.state() != QProcess::NotRunning) {
        office.kill();
        office.waitForFinished();
    }
    // A non-blocking lock is removed, and the fill saves as usual.
    if (!blocks) {
        QCOMPARE(out, fx.outputPath());
        QVERIFY(TestEnv::boxes().isEmpty());
        QVERIFY(!lock.exists());
        return;
    }
    // A blocking lock stops the fill before any Excel call and is left in place.
    QVERIFY(out.isEmpty());
    QVERIFY(excel.calls.isEmpty());
    QVERIFY(lock.exists());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text,
             QStringLiteral("Failed to access file.\nThe document is open: its lock file %1 names %2 on the computer %3, "
                            "since 17.12.2026 04:30.")
                 .arg(QDir::toNativeSeparators(lock.fileName()), QString::fromLocal8Bit(pw->pw_name), host));
}

// A fill killed before its end leaves its working copy and its barcode
// pictures, marked with its process id, computer and PID namespace: the
// next fill removes those whose process no longer runs here, and nothing
// else. Another computer's or sandbox's id says nothing of a process here;
// marks of the id alone are this computer's.
void tst_excelCalls::leftoversOfKilledFills()
{
    Fixture fx;
    const QDir work(fx.dir.path());
    work.mkpath(QStringLiteral(".doc"));
    work.mkpath(QStringLiteral(".img"));
    // A process started and waited for gives an id that no longer runs, which is checked just
    // below.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(ended.waitForFinished());
    QVERIFY(!ProcessMark::isRunning(gone));
    QProcess running;
    // A second process is kept running through the fill, so its marks must be kept.
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(running.waitForStarted());
    const qint64 alive = running.processId();
    // "@<computer>@<namespace>-" as this process marks its files.
    const QString here = ProcessMark::prefix().mid(ProcessMark::prefix().indexOf('@'));
    // Drops the leading "@" and the trailing "-", then splits into computer and namespace.
    const QStringList fields = here.chopped(1).mid(1).split('@');
    QCOMPARE(fields.size(), 2);
    QVERIFY(!fields.at(1).isEmpty());
    // The marks of the ended and the running process, with this computer and namespace.
    const QString dead = QStringLiteral(".~vesk-%1").arg(gone) + here;
    const QString live = QStringLiteral(".~vesk-%1").arg(alive) + here;
    // Marks that carry the process id alone are treated as this computer's.
    const QString deadUnnamed = QStringLiteral(".~vesk-%1-").arg(gone);
    const QString liveUnnamed = QStringLiteral(".~vesk-%1-").arg(alive);
    // The ended id on another computer name, with this namespace.
    const QString elsewhere = QStringLiteral(".~vesk-%1@other%2Dhost@%3-").arg(gone).arg(fields.at(1));
    // The ended id on this computer, but in a namespace with "7" appended, so it differs from this
    // one.
    const QString sandbox = QStringLiteral(".~vesk-%1@%2@%3-").arg(gone).arg(fields.at(0), fields.at(1) + "7");
    // Only leftovers of the ended process are removed: marked copies in .doc and marked barcode
    // pictures in .img.
    const QStringList left = {".doc/" + dead + "k3x9za.xlsx", ".img/" + dead + "barcode_4006381333931.png",
                              ".doc/" + deadUnnamed + "m4n5p6.xlsx"};
    // Kept: leftovers of the running process, marks from another computer or namespace, files with
    // no mark, a name that merely starts like a mark, and an earlier output.
    const QStringList kept = {".doc/" + live + "a1b2c3.xlsx", ".img/" + live + "barcode_4006381333931.png",
                              ".doc/" + liveUnnamed + "d4e5f6.xlsx", ".doc/" + elsewhere + "g7h8j9.xlsx",
                              ".img/" + sandbox + "barcode_4006381333931.png", ".img/barcode_999.png",
                              ".img/.~vesk-q7w8e9.png", ".doc/Inv.Old.Bob.xlsx"};
    for (const QString &name : left + kept) {
        QFile f(work.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left");
    }
    RecordingExcelBackend excel;
    excel.sheets.resize(1);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}};
    // The running process is killed only after the fill, so it was alive while leftovers were
    // cleaned up.
    QCOMPARE(fx.fill(excel), fx.outputPath());
    running.kill();
    running.waitForFinished();
    for (const QString &name : left)
        QVERIFY2(!QFileInfo::exists(work.filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(work.filePath(name)), qPrintable(name));
    QVERIFY(TestEnv::boxes().isEmpty());
}

void tst_excelCalls::copyRefusedNamesTheCause_data()
{
    // Three ways the template copy into .doc can fail: no room, or .doc being a link to nothing or
    // to a file.
    QTest::addColumn<QString>("fault");
    QTest::newRow("full disk") << "full";
    QTest::newRow(".doc a dangling link") << "dangling";
    QTest::newRow(".doc a link to a file") << "file link";
}

// The template's working copy cannot be made: the box says why, and where.
void tst_excelCalls::copyRefusedNamesTheCause()
{
    QFETCH(QString, fault);
    Fixture fx;
    const QDir work(fx.dir.path());
    const QString docFolder = QDir::toNativeSeparators(work.filePath(QStringLiteral(".doc")));
    QString expected;
    // The template is made 256 KiB while files of this process are capped at 64 KiB below, so
    // writing the copy fails with EFBIG.
    if (fault == "full") {
        QFile big(fx.templatePath);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(256 * 1024, 'x'));
        big.close();
        expected = QStringLiteral("Failed to access file.\nThe template %1 could not be copied to the folder %2: %3")
                       .arg(QDir::toNativeSeparators(fx.templatePath), docFolder,
                            QString::fromLocal8Bit(std::strerror(EFBIG)));
    } else {
        if (fault == "file link") {
            QFile target(work.filePath(QStringLiteral("a file")));
            QVERIFY(target.open(QIODevice::WriteOnly));
        }
        // .doc is made a symbolic link, to a path that does not exist or to a plain file.
        QVERIFY(QFile::link(work.filePath(fault == "file link" ? "a file" : "nowhere"), work.filePath(".doc")));
        expected = QStringLiteral("Failed to access file.\nThe folder %1 is a link that does not lead to a folder.")
                       .arg(docFolder);
    }
    RecordingExcelBackend excel;
    excel.sheets.resize(1);
    excel.sheets[0].cells = {{Key{1, 1}, "[Inv.Name]"}};
    QString out;
    {
        // The disk takes no file of this process beyond 64 KiB.
        rlimit before {};
        // The old limit is saved and restored right after the fill, so later tests can write
        // freely.
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        if (fault == "full") {
            small.rlim_cur = 64 * 1024;
            // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG instead
            // of ending the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        out = fx.fill(excel);
        setrlimit(RLIMIT_FSIZE, &before);
    }
    QVERIFY(out.isEmpty());
    // A failed copy stops the fill before any Excel call.
    QVERIFY(excel.calls.isEmpty());
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().text, expected);
    // The part of the copy that was written is removed, leaving .doc empty, hidden files included.
    if (fault == "full")
        QCOMPARE(QDir(work.filePath(".doc")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
}

void tst_excelCalls::outputName_data()
{
    QTest::addColumn<bool>("linkMain");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    // "/" and control characters become "_", "%" stays as written, and an empty value leaves two
    // dots in a row. No value at all gives "temp.xlsx". With a link main field, the linked
    // object's value is used.
    QTest::newRow("slash") << false << "2012/17" << "Inv.Inv form.2012_17.xlsx";
    QTest::newRow("empty value") << false << "" << "Inv.Inv form..xlsx";
    QTest::newRow("percent stays") << false << "%1 %2" << "Inv.Inv form.%1 %2.xlsx";
    QTest::newRow("control characters") << false << "a\tb\nc" << "Inv.Inv form.a_b_c.xlsx";
    QTest::newRow("no value") << false << QString() << "temp.xlsx";
    QTest::newRow("link main field") << true << "Kyiv" << "Inv.Inv form.Kyiv.xlsx";
}

void tst_excelCalls::outputName()
{
    QFETCH(bool, linkMain);
    QFETCH(QString, value);
    QFETCH(QString, name);
    Fixture fx;
    // Town is the object the link field points at; its Title holds the value the name is built
    // from.
    omObject town(4, QStringLiteral("Town"), 2);
    town.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Title"), true, 0));
    QHash<QString, QString> values;
    if (linkMain) {
        // The link field points at object 4 and is put first among Inv's fields. The expected name
        // shows that the main key then runs through the link to [Inv.Town.Title].
        auto *link = static_cast<omObjLinkField *>(createField(ftObject, 5, QStringLiteral("Town"), true, 0));
        link->sourceObjectId = 4;
        fx.object.fields.prepend(omFieldPtr(link));
        values.insert(QStringLiteral("[Inv.Town.Title]"), value);
    } else if (!value.isNull()) {
        values.insert(QStringLiteral("[Inv.Name]"), value);
    }
    // Only id 4 resolves, to Town; any other id gives null.
    const auto lookup = [&town](int id) { return id == 4 ? &town : nullptr; };
    // The template path has two dots; only "Inv form" before the first one enters the name. For
    // "2012/17", for example, that gives "Inv.Inv form.2012_17.xlsx".
    QCOMPARE(officeOutputName(fx.object.name, QStringLiteral("/t/Inv form.final.xlsx"), QStringLiteral("xlsx"), values,
                              mainFieldKey(&fx.object, lookup)),
             name);
}

void tst_excelCalls::blankTemplate()
{
    // Client: Name (text, main), Sum (number); no constants; English.
    Translator translator;
    translator.load(QStringLiteral("English"));
    omObject client(1, QStringLiteral("Client"), 3);
    client.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0))
                  << omFieldPtr(createField(ftNumber, 2, QStringLiteral("Sum"), true, 0));
    // The layout of the blank template for Client: each field's label and token, then function
    // examples for the number field and other functions for the main field.
    const QList<BlankExcelTemplate::CellText> cells =
        BlankExcelTemplate::layout(&client, [](int) { return nullptr; }, {}, &translator);
    QStringList shown;
    // Turns each cell into its column letter, row and text: column 2, row 1 gives "B1".
    for (const auto &c : cells)
        shown << QStringLiteral("%1%2 %3").arg(QChar(QLatin1Char('A' + c.column - 1))).arg(c.row).arg(c.text);
    // Rows 3 and 15 stay empty, separating the groups. The number functions are shown only for
    // Sum.
    QCOMPARE(shown, QStringList({"A1 Name", "B1 [Client.Name]", "A2 Sum", "B2 [Client.Sum]",
                                 "A4 Functions for number", "A5 Inwords", "B5 [Inwords(Client.Sum)]",
                                 "A6 inwords", "B6 [inwords(Client.Sum)]", "A7 InwordsW", "B7 [InwordsW(Client.Sum)]",
                                 "A8 inwordsW", "B8 [inwordsW(Client.Sum)]", "A9 Groups", "B9 [Groups(Client.Sum)]",
                                 "A10 SenJun", "B10 [SenJun(Client.Sum)]", "A11 InwordsSeniorJun",
                                 "B11 [InwordsSeniorJun(Client.Sum)]", "A12 inwordsSeniorJun",
                                 "B12 [inwordsSeniorJun(Client.Sum)]", "A13 InwordsSeniorJunior",
                                 "B13 [InwordsSeniorJunior(Client.Sum)]", "A14 inwordsSeniorJunior",
                                 "B14 [inwordsSeniorJunior(Client.Sum)]", "A16 Other functions",
                                 "A17 [Lower(Client.Name)]", "A18 [1(Client.Name)]", "A19 [2(Client.Name)]",
                                 "A20 [-1(Client.Name)]", "A21 [-2(Client.Name)]", "A22 [image(Client.Name)]",
                                 "A23 [text(Client.Name)]", "A24 [Barcode(Client.Field)]"}));

    RecordingExcelBackend excel;
    RecordingProgress progress;
    // The blank template writer shares the backend and records progress, like the filler.
    BlankExcelTemplate blank(excel, &translator, &progress);
    // Writes only the first two cells, enough to see how each cell is written.
    QVERIFY(blank.write(QStringLiteral("/t/Client/Card.xlsx"), cells.mid(0, 2)));
    // Each cell is addressed by row and column and then set. Column A is autofitted, the active
    // sheet is saved, and Excel is left visible with no Quit.
    QCOMPARE(excel.calls,
             QStringList({"new Excel.Application", "app.Visible = false", "app.DisplayAlerts = \"0\"",
                          "app.Workbooks", "workbooks.Add()", "app.ActiveSheet()",
                          "sheet1.Cells(const QVariant&,const QVariant&) 1, 1",
                          "sheet1!A1.SetValue(const QVariant&) \"Name\"",
                          "sheet1.Cells(const QVariant&,const QVariant&) 1, 2",
                          "sheet1!B1.SetValue(const QVariant&) \"[Client.Name]\"",
                          "sheet1.Columns(const QString &) A:A", "columns1.AutoFit()",
                          "sheet1.SaveAs(const QVariant&) /t/Client/Card.xlsx", "app.Visible = true"}));
    // The progress records differ from the filler's: the label comes before "show", and the second
    // label is "Creating structure".
    QCOMPARE(progress.events, QStringList({"max 4", "step", "Opening Excel", "show", "step", "step",
                                    "Creating structure", "step", "hide"}));
}

void tst_excelCalls::blankTemplateWithoutExcel()
{
    Translator translator;
    translator.load(QStringLiteral("English"));
    RecordingExcelBackend excel;
    // The backend fails the Workbooks call, so no workbook can be added.
    excel.failWorkbooks = true;
    BlankExcelTemplate blank(excel, &translator);
    QVERIFY(!blank.write(QStringLiteral("/t/x.xlsx"), {{1, 1, QStringLiteral("Name")}}));
    // When Workbooks fails, the writer quits Excel and adds no workbook.
    QCOMPARE(excel.calls, QStringList({"new Excel.Application", "app.Visible = false", "app.DisplayAlerts = \"0\"",
                                       "app.Workbooks", "app.Quit()"}));
}

VESK_TEST_MAIN(tst_excelCalls)
#include "tst_excelCalls.moc"
