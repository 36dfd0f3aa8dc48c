/*
 * Exercises the settings dialog of the main window through Qt test cases. Each case seeds the
 * Design group of the settings file and starts a shown MainWindow. It then opens the dialog
 * through the actionSettings action with runModal and works the dialog's named child widgets
 * inside the callback. Afterwards it checks the file, the window's live settings, the application
 * style sheet, the promo cache and the recorded message boxes. init and cleanup bracket every
 * case, so each case starts with no recorded boxes, a fresh promo cache and an empty application
 * style sheet.
 */
#include "MainWindow.h"
#include "PromoCache.h"
#include "Settings.h"
#include "TestEnv.h"
#include "Translator.h"
#include "modalOptions.h"
#include "quietMainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextCodec>

#include <memory>

class tst_optionsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openingChangesNothing_data();
    void openingChangesNothing();
    void previewOnlyOnDialog();
    void saveWritesDesign_data();
    void saveWritesDesign();
    void unlistedLanguageLeftForEnglish();
    void unwritableFileIsReported();
    void encodingList();
    void everyLanguageListed();
    void picture();

private:
    std::unique_ptr<MainWindow> start();
    static void writeDesign(const QMap<QString, QVariant> &keys);
    static QMap<QString, QString> readDesign();
    // Finds a descendant of type T by object name, searching recursively. A missing name or a
    // wrong type aborts the whole run through qFatal instead of failing one case, since every
    // caller dereferences the result at once.
    template<class T> static T *child(QWidget *dialog, const char *name)
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // A member of the test object, so it lives across all cases; init separately checks
    // QuietPromo::freshCache before each one.
    QuietPromo promo;
};

void tst_optionsDialog::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
    // Clears any sheet a previous case left applied, so a non-empty sheet after start shows the
    // window set one itself.
    qApp->setStyleSheet(QString());
}

void tst_optionsDialog::cleanup()
{
    // Steps up one folder, pairing with the folder change made in init.
    QDir::setCurrent("..");
}

std::unique_ptr<MainWindow> tst_optionsDialog::start()
{
    auto w = std::make_unique<MainWindow>();
    w->show();
    return w;
}

void tst_optionsDialog::writeDesign(const QMap<QString, QVariant> &keys)
{
    // QSettings writes out when it is destroyed at the end of this function, so the file is
    // complete before start reads it; keys not in the map are left as they are.
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup("Design");
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue(it.key(), it.value());
}

QMap<QString, QString> tst_optionsDialog::readDesign()
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup("Design");
    QMap<QString, QString> out;
    // childKeys gives only the Design group's own keys, and values come back as strings, so an int
    // 13 reads as "13" and a bool false as "false".
    for (const QString &key : ini.childKeys())
        out.insert(key, ini.value(key).toString());
    return out;
}

void tst_optionsDialog::openingChangesNothing_data()
{
    QTest::addColumn<QString>("storedLanguage");
    QTest::addColumn<QString>("shownLanguage");
    QTest::addColumn<int>("storedFontSize");
    QTest::addColumn<int>("shownFontSize");
    QTest::addColumn<int>("storedIconSize");
    QTest::addColumn<int>("shownIconSize");

    QTest::newRow("in range") << "Russian" << "Russian" << 11 << 11 << 40 << 40;
    // German shows as itself, and is kept.
    QTest::newRow("German, sizes out of range") << "German" << "German" << 30 << 16 << 20 << 24;
}

// Filling the controls is no edit: no preview, no restart notice, and
// saving at once writes back exactly what was stored.
void tst_optionsDialog::openingChangesNothing()
{
    QFETCH(QString, storedLanguage);
    QFETCH(QString, shownLanguage);
    QFETCH(int, storedFontSize);
    QFETCH(int, shownFontSize);
    QFETCH(int, storedIconSize);
    QFETCH(int, shownIconSize);

    // A family that does not exist makes the font box show some other font; saving untouched must
    // still keep the stored name rather than the shown one.
    writeDesign({{"Language", storedLanguage}, {"FontSize", storedFontSize}, {"ToolIconSize", storedIconSize},
                 {"HtmlViewer", false}, {"ExportEncoding", "KOI8-R"}, {"FontFamily", "No Such Family"}});
    auto w = start();
    // Taken before the dialog opens and compared after the save, to show that an unedited save
    // leaves the live settings equal.
    const Settings before = w->settings();

    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        QCOMPARE(d->windowTitle(), w->translator()->translate("Settings"));
        QVERIFY(d->styleSheet().isEmpty());
        QVERIFY(child<QLabel>(d, "labelRestartNeeded")->isHidden());
        QVERIFY(child<QLineEdit>(d, "editHeader")->isHidden());
        QCOMPARE(child<QComboBox>(d, "boxLanguage")->currentText(), shownLanguage);
        QCOMPARE(child<QSpinBox>(d, "boxFontSize")->value(), shownFontSize);
        QCOMPARE(child<QSpinBox>(d, "boxIconSize")->value(), shownIconSize);
        QVERIFY(child<QRadioButton>(d, "rbViewerSystem")->isChecked());
        QVERIFY(!child<QRadioButton>(d, "rbViewerInternal")->isChecked());
        QCOMPARE(child<QComboBox>(d, "boxExportEncoding")->currentText(), QString("KOI8-R"));
        QVERIFY(child<QFontComboBox>(d, "boxFontName")->currentText() != QString("No Such Family"));
        child<QPushButton>(d, "ctrl_Save")->click();
    });

    const QMap<QString, QString> design = readDesign();
    QCOMPARE(design.value("Language"), storedLanguage);
    QCOMPARE(design.value("FontSize"), QString::number(storedFontSize));
    QCOMPARE(design.value("ToolIconSize"), QString::number(storedIconSize));
    QCOMPARE(design.value("FontFamily"), QString("No Such Family"));
    QCOMPARE(design.value("HtmlViewer"), QString("false"));
    QCOMPARE(w->settings(), before);
    // The language was not changed, so the cached page must survive; compare the cacheCleared
    // column of saveWritesDesign.
    QVERIFY(PromoCache::read().present);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// A size change shows on the dialog at once, and nowhere else; "Cancel"
// then writes nothing and leaves the program as it was.
void tst_optionsDialog::previewOnlyOnDialog()
{
    writeDesign({{"Language", "English"}, {"FontSize", 10}});
    auto w = start();
    const Settings before = w->settings();
    const QString appSheet = qApp->styleSheet();
    QVERIFY(!appSheet.isEmpty());
    // Removed after start, so an empty Design group after Cancel proves nothing was written, not
    // merely that old values were rewritten.
    QVERIFY(QFile::remove(Settings::fileName()));

    // QPointer turns null when the dialog is destroyed, which is what the later QTRY_VERIFY waits
    // for.
    QPointer<modalOptions> shown;
    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        shown = d;
        // The new size is previewed only in the dialog's own sheet as 14pt; the application sheet,
        // the window sheet and the settings stay as they were.
        child<QSpinBox>(d, "boxFontSize")->setValue(14);
        QVERIFY(d->styleSheet().contains("font: 14pt"));
        QCOMPARE(qApp->styleSheet(), appSheet);
        QVERIFY(w->styleSheet().isEmpty());
        QCOMPARE(w->settings(), before);
        // A language pick as well, so Cancel must also drop a change that would need a restart.
        child<QComboBox>(d, "boxLanguage")->setCurrentText("Ukrainian");
        child<QPushButton>(d, "ctrl_Cancel")->click();
    });

    QTRY_VERIFY(shown.isNull()); // it deletes itself once closed
    QVERIFY(readDesign().isEmpty());
    QCOMPARE(w->settings(), before);
    QCOMPARE(qApp->styleSheet(), appSheet);
    QVERIFY(PromoCache::read().present);
}

void tst_optionsDialog::saveWritesDesign_data()
{
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<bool>("cacheCleared");

    // German appears as a stored language elsewhere too; picking it from English counts as a
    // change and clears the cache.
    QTest::newRow("another language") << QStringList{"Russian"} << true;
    QTest::newRow("German") << QStringList{"German"} << true;
    // Ends on the stored English, so the cache stays even though the box was moved twice.
    QTest::newRow("away and back") << QStringList{"Russian", "English"} << false;
    QTest::newRow("language untouched") << QStringList{} << false;
}

void tst_optionsDialog::saveWritesDesign()
{
    QFETCH(QStringList, picks);
    QFETCH(bool, cacheCleared);

    writeDesign({{"Language", "English"}, {"FontSize", 10}, {"ToolIconSize", 32}});
    auto w = start();
    w->settings().header = QStringLiteral("Stock"); // never read at start: only carried through
    QString family;

    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        for (const QString &language : picks)
            child<QComboBox>(d, "boxLanguage")->setCurrentText(language);
        // The notice follows whether any pick was made, not whether the final pick differs, so
        // "away and back" still shows it.
        QCOMPARE(child<QLabel>(d, "labelRestartNeeded")->isVisible(), !picks.isEmpty());
        auto *fonts = child<QFontComboBox>(d, "boxFontName");
        QVERIFY(fonts->count() > 1);
        // Switches to whichever of the first two entries is not current, so the saved family
        // surely differs from the one shown at opening.
        fonts->setCurrentIndex(fonts->currentIndex() == 0 ? 1 : 0);
        family = fonts->currentText();
        child<QSpinBox>(d, "boxFontSize")->setValue(13);
        child<QSpinBox>(d, "boxIconSize")->setValue(40);
        child<QRadioButton>(d, "rbViewerSystem")->setChecked(true);
        child<QComboBox>(d, "boxExportEncoding")->setCurrentText("windows-1251");
        child<QPushButton>(d, "ctrl_Save")->click();
    });

    // With no picks, the stored English stands.
    const QString language = picks.isEmpty() ? QString("English") : picks.last();
    const QMap<QString, QString> design = readDesign();
    // QMap keys come sorted, so the list is alphabetical. It is exactly these seven keys,
    // including Header, which the dialog never edits.
    QCOMPARE(design.keys(), (QStringList{"ExportEncoding", "FontFamily", "FontSize", "Header", "HtmlViewer",
                                         "Language", "ToolIconSize"}));
    QCOMPARE(design.value("Language"), language);
    QCOMPARE(design.value("FontFamily"), family);
    QCOMPARE(design.value("FontSize"), QString("13"));
    QCOMPARE(design.value("ToolIconSize"), QString("40"));
    QCOMPARE(design.value("HtmlViewer"), QString("false"));
    QCOMPARE(design.value("ExportEncoding"), QString("windows-1251"));
    QCOMPARE(design.value("Header"), QString("Stock"));

    // The copy is now the live settings, applied to the whole program.
    QCOMPARE(w->settings().language, language);
    QCOMPARE(w->settings().fontSize, 13);
    QCOMPARE(w->settings().toolIconSize, 40);
    QVERIFY(!w->settings().htmlViewer);
    QCOMPARE(w->settings().exportEncoding, QString("windows-1251"));
    // After Save the application sheet is the one derived from the new settings, unlike the
    // preview, which touched only the dialog.
    QCOMPARE(qApp->styleSheet(), w->settings().styleSheet());
    // The Header value carried through the dialog becomes the window title.
    QCOMPARE(w->windowTitle(), QString("Stock"));

    // The cache is cleared exactly when the saved language differs from the stored English.
    QCOMPARE(!PromoCache::read().present, cacheCleared);
    QVERIFY(TestEnv::boxes().isEmpty());
}

// Every language the program has a table for can be chosen, each with its
// flag; the items are the English names, the values stored.
void tst_optionsDialog::everyLanguageListed()
{
    auto w = start();
    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        auto *box = child<QComboBox>(d, "boxLanguage");
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
            QVERIFY2(!box->itemIcon(i).isNull(), qPrintable(box->itemText(i)));
            // The icon must render at 48x32, not merely be a non-null handle.
            QVERIFY(!box->itemIcon(i).pixmap(QSize(48, 32)).isNull());
        }
        // QDir sorts by name by default, so after stripping ".lng" the table names can be compared
        // in order with the combo items.
        QStringList tables = QDir(QStringLiteral(":/lang/lang")).entryList({QStringLiteral("*.lng")}, QDir::Files);
        tables.replaceInStrings(QStringLiteral(".lng"), QString());
        QCOMPARE(items, (QStringList{"English", "German", "Russian", "Ukrainian"}));
        QCOMPARE(items, tables);
        for (const QString &language : items)
            QVERIFY(Translator::hasTable(language));
        child<QPushButton>(d, "ctrl_Cancel")->click();
    });
}

// From a language the list lacks, English is a choice like any other.
void tst_optionsDialog::unlistedLanguageLeftForEnglish()
{
    // German is stored, so the box opens on it and English must be reachable from there.
    writeDesign({{"Language", "German"}});
    auto w = start();
    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        auto *box = child<QComboBox>(d, "boxLanguage");
        QCOMPARE(box->currentText(), QString("German"));
        box->setCurrentText("English");
        // Leaving the stored language shows the restart notice.
        QVERIFY(child<QLabel>(d, "labelRestartNeeded")->isVisible());
        child<QPushButton>(d, "ctrl_Save")->click();
    });
    QCOMPARE(readDesign().value("Language"), QString("English"));
    QCOMPARE(w->settings().language, QString("English"));
}

// The toolkit would drop the write without a word; the user is told, and
// the choices still hold for this run.
void tst_optionsDialog::unwritableFileIsReported()
{
    auto w = start();
    // A folder with the settings file's name makes the write fail. The remove may find no file, so
    // its result is not checked.
    QFile::remove(Settings::fileName());
    QVERIFY(QDir().mkdir(Settings::fileName()));

    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        child<QComboBox>(d, "boxLanguage")->setCurrentText("Ukrainian");
        child<QSpinBox>(d, "boxFontSize")->setValue(9);
        child<QPushButton>(d, "ctrl_Save")->click();
    });

    // Exactly one critical box is expected, naming the file by its base name.
    QCOMPARE(TestEnv::boxes().size(), 1);
    QCOMPARE(TestEnv::boxes().first().kind, MessageSeam::Critical);
    QCOMPARE(TestEnv::boxes().first().title, QString("Error"));
    QCOMPARE(TestEnv::boxes().first().text, QString("Cannot save settings to file Vesk.ini"));
    QCOMPARE(w->settings().language, QString("Ukrainian"));
    QCOMPARE(w->settings().fontSize, 9);
    // The next start keeps the old language, so its cached page stays.
    QVERIFY(PromoCache::read().present);
    // Removes the folder so that later cases can write the file again.
    QDir().rmdir(Settings::fileName());
}

void tst_optionsDialog::encodingList()
{
    const QStringList names = modalOptions::encodingNames();
    // The locale's codec name is expected first in the list, once only.
    const QString local = QString::fromLatin1(QTextCodec::codecForLocale()->name());
    QVERIFY(names.size() > 100);
    QCOMPARE(names.first(), local);
    QCOMPARE(names.count(local), 1);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // Apart from the first entry, the names are in plain string order, with no duplicates
    // anywhere.
    QStringList rest = names.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(rest, sorted);
    // Every name that QTextCodec::availableCodecs reports must be offered.
    for (const QByteArray &name : QTextCodec::availableCodecs())
        QVERIFY2(names.contains(QString::fromLatin1(name)), name.constData());

    auto w = start();
    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        auto *box = child<QComboBox>(d, "boxExportEncoding");
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // The dialog's encoding box lists exactly the same names, in the same order.
        QCOMPARE(shown, names);
        child<QPushButton>(d, "ctrl_Cancel")->click();
    });
}

void tst_optionsDialog::picture()
{
    writeDesign({{"Language", "English"}, {"FontSize", 10}});
    auto w = start();
    QImage image;
    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        child<QComboBox>(d, "boxLanguage")->setCurrentText("Russian");
        // Lets the language change, including the restart notice, reach the screen before the
        // dialog is grabbed.
        QApplication::processEvents();
        image = d->grab().toImage();
        child<QPushButton>(d, "ctrl_Cancel")->click();
    });
    QVERIFY(!image.isNull());
    // Saved in the case folder, and also under VESK_PICTURES_DIR when that variable is set.
    QVERIFY(image.save("optionsDialog.png"));
    const QString keep = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!keep.isEmpty())
        image.save(keep + "/optionsDialog.png");
}

VESK_TEST_MAIN(tst_optionsDialog)
#include "tst_optionsDialog.moc"
