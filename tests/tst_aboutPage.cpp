/*
 * Drives the about page through a real main window. Each case writes the interface language to the
 * settings file, then builds and shows the window. The page is opened either directly or through
 * its menu action with runModal. The cases check the version line across languages and default
 * date locales, the page's window kind, logo, fixed size and close button, and the site link's
 * escaping and its hand-off to the URL opener. One case saves a grab of the page as a picture.
 * init enters the case folder and clears recorded message boxes; cleanup restores the US English
 * default locale and steps back to the parent folder, so each case starts from the same state.
 */
#include "MainWindow.h"
#include "Settings.h"
#include "SiteAddress.h"
#include "TestEnv.h"
#include "Translator.h"
#include "UrlOpener.h"
#include "modalAbout.h"
#include "quietMainWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <memory>

// Takes the links the about page hands to the system browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in order; siteLink expects exactly one after a single click on the
    // link.
    QList<QUrl> opened;
public Q_SLOTS:
    // Called from the handler that siteLink installs on UrlOpener, not through a signal
    // connection.
    void open(const QUrl &url) { opened << url; }
};

class tst_aboutPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void versionLine_data();
    void versionLine();
    void opensAndCloses();
    void siteLink_data();
    void siteLink();
    void picture();

private:
    std::unique_ptr<MainWindow> start(const QString &language = QStringLiteral("English"));

    // Its port is where siteLink points VESK_SITE_URL back to after changing that variable.
    QuietPromo promo;
};

void tst_aboutPage::init()
{
    enterCaseFolder();
    TestEnv::clearBoxes();
    // A case goes on only when QuietPromo::freshCache reports success, before any window starts.
    QVERIFY(QuietPromo::freshCache());
}

void tst_aboutPage::cleanup()
{
    // Puts back the default locale that versionLine changes, so later cases format dates as US
    // English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Steps back to the parent of the case folder, so the next init starts from the same place.
    QDir::setCurrent("..");
}

std::unique_ptr<MainWindow> tst_aboutPage::start(const QString &language)
{
    {
        // The inner scope destroys the QSettings, which writes the language to the file before
        // MainWindow is constructed.
        QSettings ini(Settings::fileName(), QSettings::IniFormat);
        ini.setValue("Design/Language", language);
    }
    // The caller owns the window through the unique_ptr, so each case destroys it on return.
    auto w = std::make_unique<MainWindow>();
    w->show();
    return w;
}

void tst_aboutPage::versionLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The other two English rows change only QLocale's default date locale and expect the same
    // line, so the date must not follow the default locale's short format.
    QTest::newRow("English") << "English" << us << "Vesk 2.8 from October 25, 2012.";
    // Two-digit years in the short format ("dd.MM.yy") still give 2012.
    QTest::newRow("English, German dates") << "English" << QLocale(QLocale::German, QLocale::Germany)
                                           << "Vesk 2.8 from October 25, 2012.";
    QTest::newRow("English, Russian dates") << "English" << QLocale(QLocale::Russian, QLocale::Russia)
                                            << "Vesk 2.8 from October 25, 2012.";
    // Each translated language has its own month names and word order, and Russian and Ukrainian
    // add their year abbreviation.
    QTest::newRow("German") << "German" << us << QString::fromUtf8("Vesk 2.8 vom 25. Oktober 2012");
    QTest::newRow("Russian") << "Russian" << us << QString::fromUtf8("Vesk 2.8 от 25 октября 2012 г.");
    QTest::newRow("Ukrainian") << "Ukrainian" << us << QString::fromUtf8("Vesk 2.8 від 25 жовтня 2012 р.");
    // A language without a table is shown in English, not as the keys ("OctoberG").
    QTest::newRow("no table") << "Klingon" << us << "Vesk 2.8 from October 25, 2012.";
}

void tst_aboutPage::versionLine()
{
    QFETCH(QString, language);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    // Set before start, so the window and the page are both built under this default locale;
    // cleanup restores it.
    QLocale::setDefault(locale);
    auto w = start(language);
    modalAbout page(w.get());
    // The page deletes itself on close by default. Turning that off lets this stack object be
    // destroyed at scope end, rather than deleted a second time.
    QVERIFY(page.testAttribute(Qt::WA_DeleteOnClose));
    page.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(page.findChild<QLabel *>("gui_labelVersion")->text(), expected);
    // The title and the button text come from the window's own translator, so they follow the
    // chosen language; the button text also carries its mnemonic.
    QCOMPARE(page.windowTitle(), w->translator()->translate("About"));
    QCOMPARE(page.findChild<QPushButton *>("ctrl_Close")->text(), w->translator()->withMnemonic("Close"));
}

void tst_aboutPage::opensAndCloses()
{
    auto w = start();
    // shown keeps a guarded pointer to the page, which becomes null once the page is deleted after
    // it closes.
    QPointer<modalAbout> shown;
    runModal<modalAbout>(w.get(), "actionAbout", "modalAbout", [&](modalAbout *page) {
        shown = page;
        QCOMPARE(page->windowType(), Qt::Drawer);
        QVERIFY(page->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(page->isModal());
        auto *logo = page->findChild<QLabel *>("label_Logo");
        QVERIFY(!logo->pixmap().isNull());
        // At least 99 pixels each way, so an empty or collapsed logo label fails.
        QVERIFY(logo->width() >= 99 && logo->height() >= 99);
        const QString notice = page->findChild<QLabel *>("gui_labelCopyright")->text();
        QVERIFY(notice.contains("Orvanite"));
        // A fixed page: it keeps its content's size.
        QCOMPARE(page->minimumSize(), page->maximumSize());
        auto *close = page->findChild<QPushButton *>("ctrl_Close");
        // The close button must be the default button, and a click on it must hide the page at
        // once.
        QVERIFY(close->isDefault());
        close->click();
        QVERIFY(!page->isVisible());
    });
    // Deletion may be deferred to the event loop, so the check retries until the guarded pointer
    // clears.
    QTRY_VERIFY(shown.isNull());
}

void tst_aboutPage::siteLink_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << "http://127.0.0.1:9/" << "<a href=\"http://127.0.0.1:9/\">http://127.0.0.1:9/</a>";
    // The address is text, never markup of its own.
    QTest::newRow("markup in it") << "http://127.0.0.1:9/?a=1&b=\"<i>\""
                                  << "<a href=\"http://127.0.0.1:9/?a=1&amp;b=&quot;&lt;i&gt;&quot;\">"
                                     "http://127.0.0.1:9/?a=1&amp;b=&quot;&lt;i&gt;&quot;</a>";
}

void tst_aboutPage::siteLink()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);

    // The site address is read from VESK_SITE_URL when the page is built; the case sets it after
    // the window starts and restores it at the end.
    auto w = start();
    qputenv("VESK_SITE_URL", address.toUtf8());
    UrlRecorder recorder;
    // The handler records the URL and reports success, so no system browser opens.
    UrlOpener::setHandler([&recorder](const QUrl &url) {
        recorder.open(url);
        return true;
    });
    {
        modalAbout page(w.get());
        page.setAttribute(Qt::WA_DeleteOnClose, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *site = page.findChild<QLabel *>("gui_labelSite");
        QCOMPARE(site->text(), shown);
        // A click on the link's first characters hands it to the browser.
        const QPoint onText(site->contentsRect().left() + 8, site->height() / 2);
        QTest::mouseClick(site, Qt::LeftButton, {}, onText);
        QTRY_COMPARE(recorder.opened.size(), 1);
        // The opened URL equals the raw address, so the escaping shown in the label must map back
        // to it exactly.
        QCOMPARE(recorder.opened.first(), QUrl(address));
    }
    // The empty handler is set before the recorder goes out of scope, and the address goes back to
    // the promo's local port for later cases.
    UrlOpener::setHandler({});
    qputenv("VESK_SITE_URL", QStringLiteral("http://127.0.0.1:%1").arg(promo.port).toUtf8());
}

void tst_aboutPage::picture()
{
    auto w = start();
    QImage image;
    runModal<modalAbout>(w.get(), "actionAbout", "modalAbout", [&](modalAbout *page) {
        // Lets pending layout and paint events run, so the grab shows the settled page.
        QApplication::processEvents();
        image = page->grab().toImage();
    });
    QVERIFY(!image.isNull());
    // Saved into the case folder first; when VESK_PICTURES_DIR is set, a second copy goes there
    // and that save's result is not checked.
    QVERIFY(image.save("aboutPage.png"));
    const QString keep = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!keep.isEmpty())
        image.save(keep + "/aboutPage.png");
}

VESK_TEST_MAIN(tst_aboutPage)
#include "tst_aboutPage.moc"
