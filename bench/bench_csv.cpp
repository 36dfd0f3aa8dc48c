// The browse form's side of CSV import and export for N records (default
// 100,000) of
// six columns (texts with Cyrillic letters, a number, a date, a switch and
// a link): the import dialog reading a file for its preview and the import
// text, and the export file written from the data core's answer. Beside
// them, in the same run: the sqlite3 shell's .import of the same file into
// :memory:, and its CSV export of the same rows to a file. Last, the whole
// import through the browse form: the longest the event loop goes without
// a turn from the click on Import to the refreshed list.
#include "FileDialogSeam.h"
#include "MainWindow.h"
#include "areaList.h"
#include "areaListModel.h"
#include "formSdi.h"
#include "MessageBoxes.h"
#include "benchMemory.h"
#include "csvExportFile.h"
#include "modalImport.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omRadioField.h"
#include "cmn.h"
#include "sdiObjects.h"
#include "sqliteShell.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QToolButton>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    records = benchCount(argc, argv, records);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    MainWindow w;
    w.show();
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
    omObject *object = w.objectById(1);

    const QByteArray csv = makeCsv();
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

    QList<const omField *> fields;
    for (const omFieldPtr &f : object->fields)
        fields << f.get();
    t.restart();
    csvExportFile file(&w, fields, QStringLiteral("UTF-8"));
    const bool built = file.build(answer);
    const qint64 buildMs = t.elapsed();
    const bool saved = built && file.save(QStringLiteral("export.csv"));
    const qint64 writeMs = t.elapsed();

    const QString table = QStringLiteral("CREATE TABLE t (Name TEXT, Note TEXT, Amount REAL, Date TEXT, State TEXT, "
                                         "Town TEXT);\n.mode csv\n.separator ;\n.import --skip 1 import.csv t\n");
    const qint64 shellImportMs = runSqliteShell(QStringLiteral(":memory:"), table);
    // The rows to export, in a file; the export alone is timed.
    const QString shellDb = QStringLiteral("shell.db");
    runSqliteShell(shellDb, table);
    const qint64 shellExportMs =
        runSqliteShell(shellDb, QStringLiteral(".headers on\n.mode csv\n.separator ;\n.output shell_export.csv\n"
                                               "SELECT * FROM t;\n"));

    // The whole import through the browse form, the window turning meanwhile.
    object->importExportButtons = true;
    w.resize(1000, 700);
    w.findChild<QToolButton *>(QStringLiteral("tool_1"))->click();
    formSdi *form = w.browseForm(1);
    FileDialogSeam::setHandler([](const FileDialogSeam::Request &) { return QDir().absoluteFilePath("import.csv"); });
    form->list->findChild<QToolButton *>(QStringLiteral("btn_Import"))->click();
    auto *importDialog = form->findChild<modalImport *>();
    QElapsedTimer sinceTurn;
    qint64 longestGapUs = 0;
    int turns = 0;
    qint64 gapEndsUs = 0; // when the longest gap ended, from the click
    auto turned = [&]() {
        const qint64 gap = sinceTurn.nsecsElapsed() / 1000;
        if (gap > longestGapUs) {
            longestGapUs = gap;
            gapEndsUs = t.nsecsElapsed() / 1000;
        }
        sinceTurn.restart();
        ++turns;
    };
    const auto connection =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, turned);
    t.restart();
    sinceTurn.start();
    if (importDialog)
        importDialog->findChild<QPushButton *>(QStringLiteral("ctrl_Ok"))->click();
    turned();
    const qint64 wholeImportMs = t.elapsed();
    QObject::disconnect(connection);
    FileDialogSeam::setHandler(nullptr);
    const int listed = form->list->rows()->rowCount();

    std::printf("records: %d, file %.1f MB\n", records, csv.size() / 1048576.0);
    std::printf("dialog read (preview + import text): %lld ms, %d rows\n", (long long)readMs, rows);
    std::printf("export file written: %lld ms (%s, %.1f MB; text built %lld ms, then written and synced)\n",
                (long long)writeMs, saved ? "ok" : "FAILED", file.bytes().size() / 1048576.0, (long long)buildMs);
    std::printf("sqlite3 .import into :memory:: %lld ms\n", (long long)shellImportMs);
    std::printf("sqlite3 CSV export to a file: %lld ms\n", (long long)shellExportMs);
    std::printf("import through the browse form, click to refreshed list: %lld ms, %d rows listed, %d turns of "
                "the event loop, longest gap %.1f ms (ending %.1f ms after the click)\n",
                (long long)wholeImportMs, listed, turns, longestGapUs / 1000.0, gapEndsUs / 1000.0);
    const double readRatio = double(readMs) / double(std::max<qint64>(1, shellImportMs));
    const double writeRatio = double(writeMs) / double(std::max<qint64>(1, shellExportMs));
    std::printf("read ratio %.2f, export ratio %.2f\n", readRatio, writeRatio);
    std::printf("ratio: %.2f\n", std::max(readRatio, writeRatio));
    return rows == records && saved && listed == records ? 0 : 1;
}
