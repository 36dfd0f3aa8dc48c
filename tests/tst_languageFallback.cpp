#include "DebugOutput.h"
#include "MainWindow.h"
#include "Settings.h"
#include "TestEnv.h"
#include "TextFunc.h"
#include "Translator.h"
#include "modalOptions.h"
#include "quietMainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSettings>

#include <memory>

// A system language without a table (LANG=C gives "C") or a stored name of
// no table: the program runs in English and stores English, and the number
// words are words, not their keys.
class tst_languageFallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void runsAndStoresEnglish_data();
    void runsAndStoresEnglish();
    void tableNamesOnly_data();
    void tableNamesOnly();

private:
    QuietPromo promo;
};

void tst_languageFallback::initTestCase()
{
    // The suite runs under the system locale of LANG=C.UTF-8, not a pinned one.
    QCOMPARE(QLocale().language(), QLocale::C);
    QCOMPARE(QLocale::languageToString(QLocale().language()), QString("C"));
    enableDebugOutput();
}

void tst_languageFallback::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    QVERIFY(QuietPromo::freshCache());
}

void tst_languageFallback::cleanup()
{
    QDir::setCurrent("..");
}

void tst_languageFallback::runsAndStoresEnglish_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no Vesk.ini at all
    QTest::newRow("system C, nothing stored") << QVariant();
    QTest::newRow("stored C") << QVariant("C");
    QTest::newRow("stored Klingon") << QVariant("Klingon");
    QTest::newRow("stored empty") << QVariant("");
    QTest::newRow("stored lower case") << QVariant("russian");
    QTest::newRow("stored path") << QVariant("../lang/Russian");
}

void tst_languageFallback::runsAndStoresEnglish()
{
    QFETCH(QVariant, stored);
    if (stored.isValid())
        QSettings(Settings::fileName(), QSettings::IniFormat).setValue("Design/Language", stored);
    QCOMPARE(QFile::exists(Settings::fileName()), stored.isValid());

    auto w = std::make_unique<MainWindow>();
    w->show();
    QCOMPARE(w->settings.language, QString("English"));
    QCOMPARE(w->translator()->language, QString("English"));

    // The words the templates' Inwords(1234,50) is made of, in the viewer
    // and in Word and Excel alike.
    const TextFunc words(w->translator());
    const QString plain = words.numberToWords(TextFunc::wmWords, "1234.50", false);
    QCOMPARE(plain, QString("one thousand two hundred thirty-four"));
    QCOMPARE(words.numberToWords(TextFunc::wmWordsSeniorJunior, "1234.50", true),
             QString("One thousand two hundred thirty-four dollars fifty cents"));

    runModal<modalOptions>(w.get(), "actionSettings", "modalOptions", [&](modalOptions *d) {
        auto *box = d->findChild<QComboBox *>("boxLanguage");
        QCOMPARE(box->currentText(), QString("English"));
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, (QStringList{"English", "German", "Russian", "Ukrainian"}));
        d->findChild<QPushButton *>("ctrl_Save")->click();
    });
    QCOMPARE(QSettings(Settings::fileName(), QSettings::IniFormat).value("Design/Language").toString(),
             QString("English"));
    QCOMPARE(w->settings.language, QString("English"));
    QVERIFY(TestEnv::boxes().isEmpty());

    // And the next start reads it back as it is.
    Settings again;
    again.read(QFont());
    QCOMPARE(again.language, QString("English"));
}

void tst_languageFallback::tableNamesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("English") << "English" << "English";
    QTest::newRow("German") << "German" << "German";
    QTest::newRow("Russian") << "Russian" << "Russian";
    QTest::newRow("Ukrainian") << "Ukrainian" << "Ukrainian";
    QTest::newRow("C") << "C" << "English";
    QTest::newRow("suffix given") << "Russian.lng" << "English";
    QTest::newRow("another folder") << "../lang/German" << "English";
}

void tst_languageFallback::tableNamesOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, loaded);
    QCOMPARE(Translator::hasTable(name), name == loaded);
    QCOMPARE(Translator::withTable(name), loaded);
    if (name != loaded)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^lang file !exists: "));
    Translator t;
    t.load(name);
    QCOMPARE(t.language, loaded);
    Translator reference;
    reference.load(loaded);
    QCOMPARE(t.table, reference.table);
    QVERIFY(!t.table.isEmpty());
}

// LANG=C.UTF-8 as ctest sets it, and the locale it gives left as it is.
int main(int argc, char *argv[])
{
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestEnv::init(QLocale::system());
    tst_languageFallback tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_languageFallback.moc"
