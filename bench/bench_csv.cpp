// The browse form's side of CSV import and export for N records (default
// 100,000) of six columns (texts with Cyrillic letters, a number, a date, a
// switch and a link): the import dialog reading a file for its preview and
// the import text, and the export file written from the data core's
// answer. Beside them, in the same run: the sqlite3 shell's .import of the
// same file into :memory:, and its CSV export of the same rows to a file,
// once as it leaves the file and once closed and synced to the disk, as
// ours is. First, the whole import through the browse form, for the file in
// UTF-8 and in windows-1251, each in a process of its own: the peak
// resident from the click on Import to the refreshed list, less the
// resident of a process that shows the same list without an import, and
// the longest the event loop goes without a turn. Last, a file of 100,000
// rows whose every imported cell does not convert: the time from the click
// on Import to the box that tells so. Then files past the import's bounds
// (a 50 MB line, a 50 MB cell, a line of 20 million ";"): the time from the
// choice of the file to the box, and the peak memory meanwhile; and a
// number cell just under the bound of a cell. And the export of the first
// import's records through the browse form: the time to the save dialog
// and the longest gap of the event loop before it.
#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "areaList.h"
#include "areaListModel.h"
#include "formSdi.h"
#include "MessageBoxes.h"
#include "MessageSeam.h"
#include "benchMemory.h"
#include "benchQuiet.h"
#include "csvExportFile.h"
#include "csvImportLimits.h"
#include "modalImport.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "cmn.h"
#include "sdiObjects.h"
#include "sqliteShell.h"
#include "benchNumbers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QTextCodec>
#include <QToolButton>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <tuple>
#include <vector>

namespace {

int records = 100000;
const QStringList variants{"Новий", "В роботі", "Готово", "Скасовано"};

omObject makeObject(int id, const QString &name)
{
    omObject o(id, name, 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    return o;
}

// The file a user would import: the header of field names, then the values
// as the program exports them (en_US: dates M/d/yyyy, a decimal point).
QByteArray makeCsv()
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString text = QStringLiteral("Name;Note;Amount;Date;State;Town\n");
    text.reserve(records * 90);
    for (int i = 0; i < records; ++i) {
        text += QStringLiteral("Запис %1 Київ").arg(i, 6, 10, QLatin1Char('0'));
        text += QStringLiteral(";Примітка №%1;").arg(i % 977);
        text += QString::number(i * 0.37 + 0.01, 'f', 2) + QLatin1Char(';');
        text += us.toString(QDate(2000, 1, 1).addDays(i % 9000), QStringLiteral("M/d/yyyy")) + QLatin1Char(';');
        text += variants.at(i % variants.size()) + QLatin1Char(';');
        text += QStringLiteral("Town %1\n").arg(i % 1000);
    }
    return text.toUtf8();
}

// The data core's answer for the same records: stored values, no header.
QByteArray makeAnswer()
{
    QString text;
    text.reserve(records * 80);
    for (int i = 0; i < records; ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += QStringLiteral("Запис %1 Київ").arg(i, 6, 10, QLatin1Char('0'));
        text += QStringLiteral(";Примітка №%1;").arg(i % 977);
        text += QString::number(i * 0.37 + 0.01, 'f', 2) + QLatin1Char(';');
        text += QString::number(QDate(2000, 1, 1).addDays(i % 9000).toJulianDay()) + QLatin1Char(';');
        text += QString::number(i % variants.size()) + QLatin1Char(';');
        text += QStringLiteral("Town %1").arg(i % 1000);
    }
    return text.toUtf8();
}

// The object the file goes into, saved in the database of the current folder.
omObject *makeStructure(MainWindow &w)
{
    omObject town = makeObject(2, QStringLiteral("Town"));
    town.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    w.structurePage()->saveObj(town);
    omObject person = makeObject(1, QStringLiteral("Person"));
    person.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    person.fields << omFieldPtr(createField(ftString, 2, QStringLiteral("Note"), true, 0));
    auto *amount = static_cast<omNumberField *>(createField(ftNumber, 3, QStringLiteral("Amount"), true, 0));
    amount->decimals = 2;
    person.fields << omFieldPtr(amount);
    person.fields << omFieldPtr(createField(ftDate, 4, QStringLiteral("Date"), true, 0));
    auto *state = static_cast<omRadioField *>(createField(ftSwitch, 5, QStringLiteral("State"), true, 0));
    state->variants = variants;
    person.fields << omFieldPtr(state);
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 6, QStringLiteral("Town"), true, 0));
    link->sourceObjectId = 2;
    person.fields << omFieldPtr(link);
    w.structurePage()->saveObj(person);
    return w.objectById(1);
}

// The browse form of the object, its list shown.
formSdi *openBrowseForm(MainWindow &w)
{
    w.resize(1000, 700);
    w.findChild<QToolButton *>(QStringLiteral("tool_1"))->click();
    QApplication::processEvents();
    return w.browseForm(1);
}

// A process of its own, so that nothing of the other measurements is held
// meanwhile: the whole import of `file` through the browse form of a new
// database, the dialog set to `encoding`, from the click on the list's
// Import button to the refreshed list. Prints one line for the caller:
// the peak resident (MB) from the click on, the resident before it, the
// rows listed, the longest gap of the event loop from the click on the
// dialog's Import (ms), when it ended (ms after that click), and the time
// from that click to the list (ms).
int importProcess(const QString &file, const QString &encoding)
{
    MainWindow w;
    w.show();
    omObject *object = makeStructure(w);
    object->importExportButtons = true;
    formSdi *form = openBrowseForm(w);
    FileDialogSeam::setHandler([file](const FileDialogSeam::Request &) { return file; });
    QApplication::processEvents();
    const double before = processMemory().second;
    resetPeakMemory();
    form->list->findChild<QToolButton *>(QStringLiteral("btn_Import"))->click();
    auto *importDialog = form->findChild<modalImport *>();
    if (!importDialog)
        return 1;
    if (encoding != QLatin1String("UTF-8"))
        importDialog->findChild<QComboBox *>(QStringLiteral("boxEncoding"))->setCurrentText(encoding);
    QApplication::processEvents(); // the preview's paint
    QElapsedTimer t, sinceTurn;
    qint64 longestGapUs = 0;
    qint64 gapEndsUs = 0;
    auto turned = [&]() {
        const qint64 gap = sinceTurn.nsecsElapsed() / 1000;
        if (gap > longestGapUs) {
            longestGapUs = gap;
            gapEndsUs = t.nsecsElapsed() / 1000;
        }
        sinceTurn.restart();
    };
    const auto connection =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, turned);
    t.start();
    sinceTurn.start();
    importDialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    turned();
    const qint64 wholeMs = t.elapsed();
    QObject::disconnect(connection);
    QApplication::processEvents();
    FileDialogSeam::setHandler(nullptr);
    std::printf("%.1f %.1f %d %.1f %.1f %lld\n", processMemory().first, before, form->list->rows()->rowCount(),
                longestGapUs / 1000.0, gapEndsUs / 1000.0, (long long)wholeMs);
    return 0;
}

// A process of its own on the database an import made: the resident (MB)
// once the same list is shown, with no import, and the rows listed.
int listProcess()
{
    MainWindow w;
    w.show();
    formSdi *form = openBrowseForm(w);
    QApplication::processEvents();
    std::printf("%.1f %d\n", processMemory().second, form ? form->list->rows()->rowCount() : 0);
    return 0;
}

// A process of its own on the database an import made: the export of its
// list through the browse form, from the click on Export to the save
// dialog, and the longest the event loop goes without a turn meanwhile;
// then the file written. Prints the milliseconds to the dialog, the
// longest gap (ms), the milliseconds to the file written, its lines and
// when the longest gap ended (ms after the click).
int exportProcess()
{
    MainWindow w;
    w.show();
    w.objectById(1)->importExportButtons = true;
    formSdi *form = openBrowseForm(w);
    if (!form)
        return 1;
    QElapsedTimer t, sinceTurn;
    qint64 dialogMs = -1, longestGapUs = 0;
    const QString path = QDir().absoluteFilePath(QStringLiteral("export.csv"));
    qint64 gapEndsUs = 0;
    auto turned = [&] {
        const qint64 gap = sinceTurn.nsecsElapsed() / 1000;
        if (gap > longestGapUs) {
            longestGapUs = gap;
            gapEndsUs = t.nsecsElapsed() / 1000;
        }
        sinceTurn.restart();
    };
    FileDialogSeam::setHandler([&](const FileDialogSeam::Request &) {
        if (dialogMs < 0) {
            // The stretch from the last turn to the dialog counts as well.
            turned();
            dialogMs = t.elapsed();
        }
        return path;
    });
    const auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] {
        if (dialogMs < 0)
            turned();
    });
    t.start();
    sinceTurn.start();
    form->list->findChild<QToolButton *>(QStringLiteral("btn_Export"))->click();
    const qint64 wholeMs = t.elapsed();
    QObject::disconnect(connection);
    FileDialogSeam::setHandler(nullptr);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::printf("%lld %.1f %lld %lld %.1f\n", (long long)dialogMs, longestGapUs / 1000.0, (long long)wholeMs,
                (long long)file.readAll().count('\n'), gapEndsUs / 1000.0);
    return 0;
}

// Runs this program again in `folder` with the arguments; its one line of output.
QList<QByteArray> runSelf(const QString &folder, const QStringList &arguments)
{
    QProcess self;
    self.setWorkingDirectory(folder);
    self.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    self.start(QCoreApplication::applicationFilePath(), arguments);
    self.waitForFinished(-1);
    return self.readAllStandardOutput().trimmed().split(' ');
}

struct ImportFigures {
    bool ok = false;
    double peak = 0, before = 0, listResident = 0, gapMs = 0, gapEndsMs = 0;
    int listed = 0;
    qint64 wholeMs = 0;
};

// The import of `csv` in `encoding`, and the same list without an import.
ImportFigures measureImport(const QString &name, const QByteArray &csv, const QString &encoding)
{
    ImportFigures f;
    QDir().mkdir(name);
    const QString folder = QDir().absoluteFilePath(name);
    const QString file = folder + QLatin1String("/import.csv");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(csv);
    }
    const QList<QByteArray> imported =
        runSelf(folder, {QString::number(records), QStringLiteral("--import"), file, encoding});
    const QList<QByteArray> listed = runSelf(folder, {QString::number(records), QStringLiteral("--list")});
    if (imported.size() != 6 || listed.size() != 2)
        return f;
    f.peak = imported[0].toDouble();
    f.before = imported[1].toDouble();
    f.listed = imported[2].toInt();
    f.gapMs = imported[3].toDouble();
    f.gapEndsMs = imported[4].toDouble();
    f.wholeMs = imported[5].toLongLong();
    f.listResident = listed[0].toDouble();
    f.ok = f.listed == records && listed[1].toInt() == records;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The processes this one starts inherit its settings folder and site.
    QTemporaryDir quiet;
    if (qEnvironmentVariableIsEmpty("VESK_SITE_URL"))
        quietBenchEnvironment(quiet.path());
    QApplication app(argc, argv);
    benchPlainNumbers();
    records = benchCount(argc, argv, records);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    if (argc > 4 && QByteArray(argv[2]) == "--import")
        return importProcess(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc > 2 && QByteArray(argv[2]) == "--list")
        return listProcess();
    if (argc > 2 && QByteArray(argv[2]) == "--export")
        return exportProcess();

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QByteArray csv = makeCsv();
    // The same file as a one-byte encoding writes it.
    const QByteArray oneByteCsv = QTextCodec::codecForName("windows-1251")->fromUnicode(QString::fromUtf8(csv));
    // The import through the browse form first, while this process holds
    // little: each in processes of their own.
    const ImportFigures utf8 = measureImport(QStringLiteral("utf8"), csv, QStringLiteral("UTF-8"));
    const ImportFigures oneByte = measureImport(QStringLiteral("cp1251"), oneByteCsv, QStringLiteral("windows-1251"));
    // The export of the records the first import stored, through the browse form.
    const QList<QByteArray> exported =
        runSelf(QDir().absoluteFilePath(QStringLiteral("utf8")), {QString::number(records), QStringLiteral("--export")});

    QDir::setCurrent(dir.path());
    MainWindow w;
    w.show();
    omObject *object = makeStructure(w);
    const QByteArray answer = makeAnswer();
    {
        QFile f(QStringLiteral("import.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(csv);
    }

    // The dialog: decoding, header, conversions, preview and import text.
    auto *dialog = new modalImport(&w, &w, object);
    dialog->show();
    QByteArray payload;
    QObject::connect(dialog, &modalImport::Import, [&payload](int, const QByteArray &p) { payload = p; });
    QElapsedTimer t;
    t.start();
    dialog->setData(csv.left(csv.indexOf('\n')), csv);
    QApplication::processEvents(); // the preview's first paint
    dialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    const qint64 readMs = t.elapsed();
    const int rows = int(payload.count('\n')) - 2;

    // 100,000 rows, each imported cell of a number, date or switch field
    // unconvertible: the box is up this long after the click, its counts right.
    constexpr int unreadRows = 100000;
    QByteArray unreadCsv("Name;Amount;Date;State\n");
    for (int i = 0; i < unreadRows; ++i)
        unreadCsv += "N" + QByteArray::number(i) + ";x" + QByteArray::number(i % 97) + ";31.31." + QByteArray::number(i % 50)
                     + ";no variant\n";
    qint64 boxMs = -1;
    QString boxText;
    MessageSeam::setHandler([&](const MessageSeam::Box &box) {
        boxMs = t.elapsed();
        boxText = box.text;
        return 1; // go back
    });
    auto *unreadDialog = new modalImport(&w, &w, object);
    unreadDialog->show();
    unreadDialog->setData(QByteArray(), unreadCsv);
    QApplication::processEvents();
    t.restart();
    unreadDialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    MessageBoxes::install();
    const QString unreadCount = QStringLiteral("cells that could not be read: %1;").arg(unreadRows);
    const bool countsRight = boxText.count(unreadCount) == 3;
    delete unreadDialog;

    QList<const omField *> fields;
    for (const omFieldPtr &f : object->fields)
        fields << f.get();
    t.restart();
    csvExportFile file(&w, fields, QStringLiteral("UTF-8"));
    const bool built = file.build(answer);
    const qint64 buildMs = t.elapsed();
    const bool saved = built && file.save(QStringLiteral("export.csv"));
    const qint64 writeMs = t.elapsed();

    // Files past the import's bounds, at the real bounds: from the choice
    // of the file to the box that refuses it, the peak resident above what
    // the process held before, and, as the reference, the time to read the
    // file's bytes alone.
    struct Refused {
        Refused(const char *what, const QByteArray &file) : what(what), file(file) {}
        const char *what;
        QByteArray file;
        qint64 boxMs = -1, readMs = 0;
        double peakMb = 0;
        QString box;
    };
    const qint64 cellBound = csvImportLimits::current().cellBytes;
    QByteArray longLine = "Name;Note\nA;";
    while (longLine.size() < (qint64(50) << 20))
        longLine += QByteArray(cellBound - 1, 'n') + ';';
    longLine += "\n";
    std::vector<Refused> refused;
    refused.emplace_back("a 50 MB line", longLine);
    refused.emplace_back("a 50 MB cell", "Name;Note\nA;" + QByteArray(qint64(50) << 20, 'n') + "\n");
    refused.emplace_back("20 million \";\"", "Name;Note\n" + QByteArray(20000000, ';') + "\n");
    longLine.clear();
    for (Refused &r : refused) {
        const QString path = QDir().absoluteFilePath(QStringLiteral("refused.csv"));
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(r.file);
        }
        r.file.clear();
        t.restart();
        {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            r.readMs = t.elapsed();
        }
        const double before = processMemory().second;
        resetPeakMemory();
        MessageSeam::setHandler([&](const MessageSeam::Box &box) {
            if (r.boxMs < 0)
                r.boxMs = t.elapsed();
            r.box = box.text;
            return box.defaultButton;
        });
        FileDialogSeam::setHandler([path](const FileDialogSeam::Request &) { return path; });
        t.restart();
        delete modalImport::openChosenFile(&w, &w, object);
        r.peakMb = processMemory().first - before;
        FileDialogSeam::setHandler(nullptr);
        QFile::remove(path);
    }
    // A number cell just under the bound of a cell, beside a text cell as
    // long: the dialog's reading and the import text.
    const QByteArray longNumber = "0." + QByteArray(cellBound - 10, '1');
    auto readOne = [&](const QByteArray &text) {
        auto *one = new modalImport(&w, &w, object);
        one->show();
        QElapsedTimer clock;
        clock.start();
        one->setData(QByteArray(), text);
        one->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
        const qint64 ms = clock.elapsed();
        delete one;
        return ms;
    };
    const qint64 numberMs = readOne("Name;Amount\nA;" + longNumber + "\n");
    const qint64 textMs = readOne("Name;Amount\n" + longNumber + ";1\n");
    MessageBoxes::install();

    const QString table = QStringLiteral("CREATE TABLE t (Name TEXT, Note TEXT, Amount REAL, Date TEXT, State TEXT, "
                                         "Town TEXT);\n.mode csv\n.separator ;\n.import --skip 1 import.csv t\n");
    const qint64 shellImportMs = runSqliteShell(QStringLiteral(":memory:"), table);
    // The rows to export, in a file; the export alone is timed: written as
    // it leaves the file, and, as ours is, closed and synced to the disk.
    const QString shellDb = QStringLiteral("shell.db");
    runSqliteShell(shellDb, table);
    const QString shellExport = QStringLiteral(".headers on\n.mode csv\n.separator ;\n.output shell_export.csv\n"
                                               "SELECT * FROM t;\n");
    const qint64 shellExportMs = runSqliteShell(shellDb, shellExport);
    const qint64 shellSyncedMs =
        runSqliteShell(shellDb, shellExport + QStringLiteral(".output stdout\n.shell sync shell_export.csv\n"));

    std::printf("records: %d, file %.1f MB (UTF-8), %.1f MB (windows-1251)\n", records, csv.size() / 1048576.0,
                oneByteCsv.size() / 1048576.0);
    std::printf("dialog read (preview + import text): %lld ms, %d rows\n", (long long)readMs, rows);
    std::printf("unconvertible file, %d rows: box %lld ms after the click on Import, counts %s\n", unreadRows,
                (long long)boxMs, countsRight ? "right" : "WRONG");
    std::printf("export file written: %lld ms (%s, %.1f MB; text built %lld ms, then written and synced)\n",
                (long long)writeMs, saved ? "ok" : "FAILED", file.bytes().size() / 1048576.0, (long long)buildMs);
    for (const Refused &r : refused)
        std::printf("%s: box %lld ms after the choice (%s), peak %.1f MB above the resident before; the file's bytes "
                    "read alone %lld ms: ratio %.2f\n",
                    r.what, (long long)r.boxMs, r.box.contains(QLatin1String("the most an import reads")) ? "bound named" : "WRONG BOX",
                    r.peakMb, (long long)r.readMs, double(r.boxMs) / double(std::max<qint64>(1, r.readMs)));
    std::printf("a number cell of %lld bytes: read and imported %lld ms; a text cell as long %lld ms: ratio %.2f\n",
                (long long)longNumber.size(), (long long)numberMs, (long long)textMs,
                double(numberMs) / double(std::max<qint64>(1, textMs)));
    std::printf("sqlite3 .import into :memory:: %lld ms\n", (long long)shellImportMs);
    std::printf("sqlite3 CSV export to a file: %lld ms unsynced, %lld ms closed and synced\n",
                (long long)shellExportMs, (long long)shellSyncedMs);
    // The peak is judged, not asserted: at small counts the dialog's own
    // few megabytes weigh against a small file. The exit tells only whether
    // everything was imported, listed and written.
    bool imported = true;
    for (const auto &[name, f, size] : {std::make_tuple("UTF-8", utf8, csv.size()),
                                        std::make_tuple("windows-1251", oneByte, oneByteCsv.size())}) {
        const double fileMb = size / 1048576.0;
        const double difference = f.peak - f.listResident;
        imported = imported && f.ok;
        std::printf("import through the browse form, %s, %.1f MB file: %s; click to refreshed list %lld ms, "
                    "%d rows listed; peak %.1f MB resident from the click on (%.1f MB before it), the list alone "
                    "%.1f MB: difference %.1f MB = %.2f times the file (%s 4); longest gap of the event loop "
                    "%.1f ms (ending %.1f ms after the click on Import; %s 500 ms)\n",
                    name, fileMb, f.ok ? "ok" : "FAILED", (long long)f.wholeMs, f.listed, f.peak, f.before,
                    f.listResident, difference, difference / fileMb, difference <= 4 * fileMb ? "within" : "OVER",
                    f.gapMs, f.gapEndsMs, f.gapMs < 500 ? "under" : "OVER");
    }
    if (exported.size() == 5)
        std::printf("export through the browse form: save dialog %lld ms after the click on Export, longest gap of "
                    "the event loop %.1f ms before it (ending %.1f ms after the click; %s 250 ms); file written %lld ms "
                    "after the click, %lld lines\n",
                    exported[0].toLongLong(), exported[1].toDouble(), exported[4].toDouble(),
                    exported[1].toDouble() <= 250 ? "within" : "OVER", exported[2].toLongLong(),
                    exported[3].toLongLong());
    const double readRatio = double(readMs) / double(std::max<qint64>(1, shellImportMs));
    const double unsyncedRatio = double(writeMs) / double(std::max<qint64>(1, shellExportMs));
    const double syncedRatio = double(writeMs) / double(std::max<qint64>(1, shellSyncedMs));
    std::printf("read ratio %.2f, export ratio %.2f against the unsynced export, %.2f against the synced one\n",
                readRatio, unsyncedRatio, syncedRatio);
    // The export's, against the reference that also closes and syncs its file.
    std::printf("ratio: %.2f\n", syncedRatio);
    return rows == records && saved && imported && countsRight ? 0 : 1;
}

