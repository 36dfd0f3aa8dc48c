/*
 * Tests Settings, which reads and writes a "Design" group in the INI file named by
 * Settings::fileName() and turns its fields into an application style sheet. The tests cover
 * defaults taken from the locale and a given list font, range checks on stored values, write and
 * read round trips, the order in which read reports the style sheet, and window geometry kept
 * under "MW". init and cleanup delete the file so each test starts with no stored keys. cleanup
 * also clears the application style sheet so one test's sheet cannot reach the next.
 */
#include "Settings.h"
#include "TestEnv.h"
#include "Translator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QToolButton>

class tst_settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void defaultConstruction();
    void defaultsWhenKeysAbsent();
    void readsStoredValues_data();
    void readsStoredValues();
    void roundTrip();
    void styleSheetAppliedBeforeEncodingIsRead();
    void headerIsNotReadBack();
    void unwritableFileIsReported();
    void windowStateKeys();
    void placeholders();
    void iconSize_data();
    void iconSize();
    void sheetParses();
    void prefixRulesApply_data();
    void prefixRulesApply();

private:
    // Passed to read as the fallback font: when no keys are stored its family and 9-point size
    // become fontFamily and fontSize.
    static QFont listFont() { return QFont(QStringLiteral("DejaVu Sans"), 9); }
    // Stores raw text values under "Design" in the same file Settings reads, so a test can control
    // exactly what read finds.
    static void writeDesign(const QMap<QString, QString> &values)
    {
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        ini.beginGroup("Design");
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.setValue(it.key(), it.value());
        ini.endGroup();
    }
};

void tst_settings::init()
{
    QFile::remove(Settings::fileName());
}

void tst_settings::cleanup()
{
    // unwritableFileIsReported creates a directory at the settings path, which QFile::remove
    // cannot delete, so rmdir runs first.
    QDir().rmdir(Settings::fileName());
    QFile::remove(Settings::fileName());
    qApp->setStyleSheet(QString());
}

void tst_settings::defaultConstruction()
{
    const Settings s;
    QVERIFY(s.language.isEmpty());
    QVERIFY(s.fontFamily.isEmpty());
    QCOMPARE(s.fontSize, 12);
    QCOMPARE(s.toolIconSize, 32);
    QVERIFY(s.htmlViewer);
    QVERIFY(s.exportEncoding.isEmpty());
    QVERIFY(s.header.isEmpty());
}

void tst_settings::defaultsWhenKeysAbsent()
{
    // The German default locale makes the language default "German". The locale is reset right
    // after read, before any compare can fail, so later tests are not left with German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Settings s;
    s.read(listFont());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(s.language, QString("German"));
    QCOMPARE(s.fontFamily, QString("DejaVu Sans"));
    QCOMPARE(s.fontSize, 9);
    QCOMPARE(s.toolIconSize, 32);
    QVERIFY(s.htmlViewer);
    QCOMPARE(s.exportEncoding, QString("UTF-8"));
    QVERIFY(s.header.isEmpty());
    // read must not create the file when it finds no keys.
    QVERIFY(!QFile::exists(Settings::fileName())); // reading writes nothing
}

void tst_settings::readsStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("language") << "Language" << "Ukrainian" << "language" << QVariant("Ukrainian");
    QTest::newRow("family") << "FontFamily" << "Liberation Serif" << "fontFamily" << QVariant("Liberation Serif");
    QTest::newRow("size") << "FontSize" << "14" << "fontSize" << QVariant(14);
    // Non-numeric or empty text yields 0, while a number outside the accepted range yields the
    // list font's size. The rows show 6 and 72 kept, and 5, -12 and 100000 replaced by 9.
    QTest::newRow("size abc") << "FontSize" << "abc" << "fontSize" << QVariant(0);
    QTest::newRow("size 6") << "FontSize" << "6" << "fontSize" << QVariant(6);
    QTest::newRow("size 72") << "FontSize" << "72" << "fontSize" << QVariant(72);
    const QVariant fallback(listFont().pointSize()); // no text could be read at that size
    QTest::newRow("size 100000 is the default") << "FontSize" << "100000" << "fontSize" << fallback;
    QTest::newRow("size 5 is the default") << "FontSize" << "5" << "fontSize" << fallback;
    QTest::newRow("size -12 is the default") << "FontSize" << "-12" << "fontSize" << fallback;
    QTest::newRow("size empty") << "FontSize" << "" << "fontSize" << QVariant(0);
    QTest::newRow("icon") << "ToolIconSize" << "48" << "toolIconSize" << QVariant(48);
    QTest::newRow("icon abc") << "ToolIconSize" << "abc" << "toolIconSize" << QVariant(0);
    QTest::newRow("viewer false") << "HtmlViewer" << "false" << "htmlViewer" << QVariant(false);
    QTest::newRow("viewer true") << "HtmlViewer" << "true" << "htmlViewer" << QVariant(true);
    QTest::newRow("encoding") << "ExportEncoding" << "Windows-1251" << "exportEncoding" << QVariant("Windows-1251");
}

void tst_settings::readsStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    writeDesign({{key, stored}});
    Settings s;
    s.read(listFont());
    // Maps each field name to its value so one data row can say which field to check and compare
    // it as a QVariant.
    const QMap<QString, QVariant> fields{{"language", s.language},         {"fontFamily", s.fontFamily},
                                         {"fontSize", s.fontSize},         {"toolIconSize", s.toolIconSize},
                                         {"htmlViewer", s.htmlViewer},     {"exportEncoding", s.exportEncoding}};
    QCOMPARE(fields.value(field), expected);
    // With no FontFamily stored, the sheet must pair the chosen size with the list font's family.
    if (field == "fontSize")
        QVERIFY(s.styleSheet().contains(QStringLiteral("font: %1pt \"DejaVu Sans\"").arg(expected.toInt())));
}

void tst_settings::roundTrip()
{
    Settings out;
    out.language = "Russian";
    // The quotes, Cyrillic letters and the '|' in the header check that such text survives the INI
    // file unchanged.
    out.fontFamily = QString::fromUtf8("Шрифт \"Ж\"");
    out.fontSize = 11;
    out.toolIconSize = 24;
    out.htmlViewer = false;
    out.exportEncoding = "KOI8-R";
    out.header = QString::fromUtf8("Учёт | склад");
    QVERIFY(out.write());
    // Settings is compared with ==, so QCOMPARE can check whole objects.
    const Settings copy = out; // a value: copies compare equal
    QCOMPARE(copy, out);

    Settings in;
    in.read(listFont());
    // Header is written but read ignores it, so it is cleared before comparing.
    out.header.clear(); // never read back
    QCOMPARE(in, out);

    // The raw file must hold plain text: the bool as "false" and the size as "11".
    QSettings raw(Settings::fileName(), QSettings::IniFormat);
    QCOMPARE(raw.value("Design/Header").toString(), QString::fromUtf8("Учёт | склад"));
    QCOMPARE(raw.value("Design/HtmlViewer").toString(), QString("false"));
    QCOMPARE(raw.value("Design/FontSize").toString(), QString("11"));
}

void tst_settings::styleSheetAppliedBeforeEncodingIsRead()
{
    writeDesign({{"FontFamily", "Liberation Sans"}, {"FontSize", "15"}, {"ExportEncoding", "IBM866"}});
    Settings s;
    QStringList seen;
    // The callback sees family and size already read but exportEncoding still empty. This shows
    // the look is reported before ExportEncoding is read, and the field is filled afterwards.
    s.read(listFont(), [&seen](const Settings &look) {
        seen << look.fontFamily << QString::number(look.fontSize) << look.exportEncoding;
    });
    QCOMPARE(seen, QStringList({"Liberation Sans", "15", ""}));
    QCOMPARE(s.exportEncoding, QString("IBM866"));

    // The start-up path sets that sheet on the application.
    QMainWindow window;
    QListWidget probe(&window);
    // s goes back to defaults so readAtStartup must read everything from the file again.
    s = Settings();
    s.readAtStartup(&window, &probe);
    QCOMPARE(qApp->styleSheet(), s.styleSheet());
    QVERIFY(qApp->styleSheet().contains("font: 15pt \"Liberation Sans\""));
}

void tst_settings::headerIsNotReadBack()
{
    writeDesign({{"Header", "Stock"}});
    Settings s;
    s.read(listFont());
    QVERIFY(s.header.isEmpty());
}

void tst_settings::unwritableFileIsReported()
{
    // A directory at the settings path makes reading find nothing and makes writing fail.
    QVERIFY(QDir().mkdir(Settings::fileName()));
    Settings s;
    s.read(listFont()); // defaults, no complaint
    QCOMPARE(s.toolIconSize, 32);
    s.language = "German";
    QVERIFY(!s.write());
    QMainWindow window;
    QVERIFY(!Settings::saveWindowState(&window));
    // Without a translator the English text is used with the file name put in for %1. With a
    // Translator whose table holds that text, the translation is used and %1 is still replaced.
    QCOMPARE(Settings::writeFailedText(nullptr), QString("Cannot save settings to file Vesk.ini"));
    Translator t;
    t.table.insert("Cannot save settings to file %1", "Einstellungen nicht in %1 gespeichert");
    QCOMPARE(Settings::writeFailedText(&t), QString("Einstellungen nicht in Vesk.ini gespeichert"));
}

void tst_settings::windowStateKeys()
{
    {
        QMainWindow window;
        window.setGeometry(40, 50, 620, 410);
        QVERIFY(Settings::saveWindowState(&window));
    }
    QSettings raw(Settings::fileName(), QSettings::IniFormat);
    const QByteArray geometry = raw.value("MW/Geometry").toByteArray();
    QVERIFY(!geometry.isEmpty());
    QVERIFY(!raw.value("MW/WState").toByteArray().isEmpty());

    QMainWindow next;
    next.resize(200, 100);
    Settings::restoreWindowState(&next);
    // Restoring applies the saved 620 by 410 size over the 200 by 100 one.
    QCOMPARE(next.size(), QSize(620, 410));

    // Without the keys nothing changes.
    QFile::remove(Settings::fileName());
    QMainWindow fresh;
    fresh.resize(300, 200);
    Settings::restoreWindowState(&fresh);
    QCOMPARE(fresh.size(), QSize(300, 200));
}

void tst_settings::placeholders()
{
    const QString tpl = Settings::styleSheetTemplate();
    // Font placeholders appear once each; ICON_SIZE appears four times, a width and a height in
    // two rules.
    QCOMPARE(tpl.count("FONT_NAME"), 1);
    QCOMPARE(tpl.count("FONT_SIZE"), 1);
    QCOMPARE(tpl.count("ICON_SIZE"), 4);
    QVERIFY(tpl.contains("QWidget {font: FONT_SIZEpt \"FONT_NAME\";}"));
    QVERIFY(!tpl.contains("|="));   // dash-match would select none of the prefixes
    QVERIFY(!tpl.contains("/*"));
    // Equal brace counts are a cheap check that no rule is left open.
    QCOMPARE(tpl.count('{'), tpl.count('}'));

    Settings s;
    s.fontFamily = "DejaVu Sans";
    const QString sheet = s.styleSheet();
    for (const char *p : {"FONT_NAME", "FONT_SIZE", "ICON_SIZE"})
        QVERIFY2(!sheet.contains(QLatin1String(p)), p);
    // The default fontSize of 12 replaces FONT_SIZE.
    QVERIFY(sheet.contains("QWidget {font: 12pt \"DejaVu Sans\";}"));
    const QString icon = QString::number(s.iconSize());
    // Each ICON_SIZE becomes s.iconSize() in pixels, giving two widths and two heights.
    QCOMPARE(sheet.count(QStringLiteral("width: %1px").arg(icon)), 2);
    QCOMPARE(sheet.count(QStringLiteral("height: %1px").arg(icon)), 2);
}

void tst_settings::iconSize_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("8") << 8;
    QTest::newRow("12") << 12;
    QTest::newRow("20") << 20;
}

void tst_settings::iconSize()
{
    QFETCH(int, points);
    Settings s;
    s.fontFamily = "DejaVu Sans";
    s.fontSize = points;
    // The font's pixel size at the screen's resolution, plus 2.
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // At 96 dpi, 12 points gives 12 * 96 / 72 = 16 pixels, plus 2 is 18. The line after requires
    // the same result from the font's actual pixel size.
    QCOMPARE(s.iconSize(), qRound(points * dpi / 72.0) + 2);
    QCOMPARE(s.iconSize(), QFontInfo(QFont("DejaVu Sans", points)).pixelSize() + 2);
}

void tst_settings::sheetParses()
{
    // Any warning matching "could not parse", in any case, fails the test. Polishing the widgets
    // below makes Qt parse the sheet.
    QTest::failOnWarning(QRegularExpression("(?i)could not parse"));
    Settings s;
    s.fontFamily = "DejaVu Sans";
    qApp->setStyleSheet(s.styleSheet());
    QWidget w;
    QToolButton b(&w);
    w.ensurePolished();
    b.ensurePolished();
}

void tst_settings::prefixRulesApply_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    // Names starting with tool_, btn_ or ctrl_ get #444444 text. An empty colour means the button
    // must look unstyled, as with xtool_3, where the prefix is not at the start, and with Tool_3,
    // where the case differs.
    QTest::newRow("tool_3") << "tool" << "tool_3" << "#444444";
    QTest::newRow("tool_ alone") << "tool" << "tool_" << "#444444";
    QTest::newRow("btn_Create") << "tool" << "btn_Create" << "#444444";
    QTest::newRow("ctrl_Save") << "push" << "ctrl_Save" << "#444444";
    QTest::newRow("not a prefix") << "tool" << "xtool_3" << "";
    QTest::newRow("case matters") << "tool" << "Tool_3" << "";
}

void tst_settings::prefixRulesApply()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, color);
    Settings s;
    s.fontFamily = "DejaVu Sans";
    QWidget top;
    top.setStyleSheet(s.styleSheet());
    // kind chooses a QToolButton or a QPushButton, owned by top and deleted with it.
    QAbstractButton *b = kind == "tool" ? static_cast<QAbstractButton *>(new QToolButton(&top))
                                        : static_cast<QAbstractButton *>(new QPushButton(&top));
    b->setObjectName(name);
    b->ensurePolished();

    // The same button class under a parent without a sheet gives the unstyled colour to compare
    // against.
    QWidget plain;
    QAbstractButton *ref = kind == "tool" ? static_cast<QAbstractButton *>(new QToolButton(&plain))
                                          : static_cast<QAbstractButton *>(new QPushButton(&plain));
    ref->ensurePolished();
    const QColor expected = color.isEmpty() ? ref->palette().color(QPalette::ButtonText) : QColor(color);
    QCOMPARE(b->palette().color(QPalette::ButtonText), expected);
    // The font rule reaches every widget.
    QCOMPARE(b->font().family(), QString("DejaVu Sans"));

    // Written as dash-match, the rule would select a name only when it is
    // the prefix itself.
    if (name.endsWith('_'))
        return;
    QWidget dashed;
    // Replacing every ^= with |= and expecting the unstyled colour shows that the prefix selector
    // is what matched the name above.
    dashed.setStyleSheet(s.styleSheet().replace("^=", "|="));
    QAbstractButton *d = kind == "tool" ? static_cast<QAbstractButton *>(new QToolButton(&dashed))
                                        : static_cast<QAbstractButton *>(new QPushButton(&dashed));
    d->setObjectName(name);
    d->ensurePolished();
    QCOMPARE(d->palette().color(QPalette::ButtonText), ref->palette().color(QPalette::ButtonText));
}

VESK_TEST_MAIN(tst_settings)
#include "tst_settings.moc"
