/*
 * Tests the promo page widget sdiPromo: which HTML it shows, when it downloads, and what it stores
 * through PromoCache. Before each test, init clears the cache, starts a fresh local PageServer and
 * points the page at it through the VESK_SITE_URL environment variable. cleanup removes the server
 * and the variable again. The page shows built-in or cached text at once, starts a download only
 * after it has been painted, and afterwards stores the shown content with a next-update date three
 * days ahead. The tests drive that sequence with painted(), QTRY waits on the cache, and checks
 * for a QNetworkAccessManager child. Other tests cover link opening through UrlOpener, loading the
 * download module through LibraryModule, and the wording of the built-in pages.
 */
#include "DebugOutput.h"
#include "LibraryModule.h"
#include "PageServer.h"
#include "PageDownload.h"
#include "PromoCache.h"
#include "TestEnv.h"
#include "Translator.h"
#include "UrlOpener.h"
#include "sdiPromo.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Records the links that reach the system browser.
class LinkRecorder : public QObject
{
    Q_OBJECT

public:
    // The urls passed to open, in the order they arrived.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// Gives the plain text a QTextDocument makes of the HTML, so comparisons with the browser's text
// ignore markup.
QString plainTextOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Reads ":/lang/lang/<language>.html" as UTF-8. A language without a resource, such as "Polish" in
// download_data, gives an empty string.
QString builtInPage(const QString &language)
{
    QFile file(QStringLiteral(":/lang/lang/%1.html").arg(language));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Reads what the page currently displays, through its QTextBrowser child named htmlDetail.
QString shownText(sdiPromo &page)
{
    return page.findChild<QTextBrowser *>(QStringLiteral("htmlDetail"))->toPlainText();
}

// A download counts as running while the page holds a QNetworkAccessManager child. Once that child
// is gone, downloading() is false again.
bool downloading(sdiPromo &page)
{
    return !page.findChildren<QNetworkAccessManager *>().isEmpty();
}

// The page fetches once it has been painted: shows it and waits until then.
bool painted(sdiPromo &page)
{
    // The fixed size gives the window a non-empty area, so it can be exposed.
    page.resize(400, 200);
    page.show();
    return QTest::qWaitForWindowExposed(&page);
}

// The body the local server returns in the rows that expect the remote page.
const QByteArray remotePage = "<html><body><p>News from the site: version 2.9 is out.</p></body></html>";

}

class tst_promo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void builtInPages_data();
    void builtInPages();
    void builtInPagesNameControlsAsWindows_data();
    void builtInPagesNameControlsAsWindows();
    void download_data();
    void download();
    void freshCache_data();
    void freshCache();
    void cacheOfAnotherLanguage_data();
    void cacheOfAnotherLanguage();
    void closedWhileDownloading();
    void missingModule_data();
    void missingModule();
    void promoUrl_data();
    void promoUrl();
    void links_data();
    void links();
    void cacheClear();
    void modules();
    void picture_data();
    void picture();

private:
    // Holds the user settings files for the whole run and is removed together with the test
    // object.
    QTemporaryDir configDir;
    // Created in init and deleted in cleanup. download's closed-port row deletes it early and
    // leaves null, which download and cleanup both allow for.
    PageServer *server = nullptr;
};

void tst_promo::initTestCase()
{
    QVERIFY(configDir.isValid());
    // The cache is the user's settings store: keep it inside the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir.path());
    enableDebugOutput();
}

void tst_promo::init()
{
    // Clearing before every test keeps a stored entry from leaking between rows.
    QVERIFY(PromoCache::clear());
    server = new PageServer;
    QVERIFY(server->listen());
    // listen() must succeed before url() is read. The environment variable is how sdiPromo finds
    // the server.
    qputenv("VESK_SITE_URL", server->url().toUtf8());
}

void tst_promo::cleanup()
{
    // Deleting null is harmless, which covers the closed-port row that already deleted the server.
    delete server;
    server = nullptr;
    qunsetenv("VESK_SITE_URL");
}

void tst_promo::builtInPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("dataFolder"); // where the page says the data lies
    QTest::addColumn<QString>("wrongFolder"); // what it must not say
    QTest::newRow("English") << "English" << "Welcome to Vesk"
                             << "Everything lives in the folder Vesk was started in" << "program's folder";
    QTest::newRow("German") << "German" << "Willkommen bei Vesk"
                            << "Alles liegt in dem Ordner, in dem Vesk gestartet wurde" << "des Programms";
    QTest::newRow("Russian") << "Russian" << QString::fromUtf8("Добро пожаловать в Vesk")
                             << QString::fromUtf8("Всё хранится в папке, в которой запущен Vesk")
                             << QString::fromUtf8("программы:");
    QTest::newRow("Ukrainian") << "Ukrainian" << QString::fromUtf8("Ласкаво просимо до Vesk")
                               << QString::fromUtf8("Усе зберігається в теці, у якій запущено Vesk")
                               << QString::fromUtf8("програми:");
}

void tst_promo::builtInPages()
{
    QFETCH(QString, language);
    QFETCH(QString, heading);
    QFETCH(QString, dataFolder);
    QFETCH(QString, wrongFolder);
    const QString page = builtInPage(language);
    QVERIFY(!page.isEmpty());
    // simplified() collapses line breaks and runs of spaces, so phrases wrapped across lines in
    // the HTML still match.
    const QString text = plainTextOf(page).simplified();
    QVERIFY(text.startsWith(heading));
    // The data lies in the folder the program was started in, not beside it.
    QVERIFY2(text.contains(dataFolder), qPrintable(text));
    QVERIFY2(!text.contains(wrongFolder), qPrintable(wrongFolder));
    // All four languages' wordings are checked against every page, whatever its language.
    for (const char *beside : {"next to the program", "neben dem Programm", "рядом с программой", "поруч із програмою"})
        QVERIFY2(!text.contains(QString::fromUtf8(beside)), beside);
    // Written as UTF-8: nothing was lost on the way in.
    QVERIFY(!page.contains(QChar::ReplacementCharacter));
}

void tst_promo::builtInPagesNameControlsAsWindows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("named"); // a few of the controls the page must name
    QTest::newRow("English") << "English" << QStringList{"On left panel", "Switch", "Label", "Structure"};
    QTest::newRow("German") << "German" << QStringList{"In der linken Leiste", "Auswahl", "Beschriftung", "Struktur"};
    QTest::newRow("Russian") << "Russian" << QStringList{"На левой панели", "Переключатель", "Надпись", "Структура"};
    QTest::newRow("Ukrainian") << "Ukrainian" << QStringList{"На лівій панелі", "Перемикач", "Рядок", "Напис"};
}

// The page names each control (in bold) by the very text its window shows.
void tst_promo::builtInPagesNameControlsAsWindows()
{
    QFETCH(QString, language);
    QFETCH(QStringList, named);
    Translator table;
    table.load(language);
    QSet<QString> texts;
    // Collects every text the program's windows can show in this language: each key of the table,
    // translated.
    for (auto it = table.table.cbegin(); it != table.table.cend(); ++it)
        texts.insert(table.translate(it.key()));
    // The lazy match captures each bold pair separately, and DotMatchesEverythingOption lets a
    // bold span run across lines.
    static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    QStringList shown, strange;
    for (auto it = bold.globalMatch(builtInPage(language)); it.hasNext();) {
        const QString text = it.next().captured(1).simplified();
        shown << text;
        if (!texts.contains(text))
            strange << text;
    }
    // On failure, the message lists every bold text that matches no translated string.
    QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QStringLiteral(", "))));
    for (const QString &name : named)
        QVERIFY2(shown.contains(name), qPrintable(name));
    // Ukrainian takes "в" before a vowel.
    QVERIFY(!builtInPage(language).contains(QStringLiteral("у об'єкта")));
}

void tst_promo::download_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cache");  // "none", "stale", "bad date"
    QTest::addColumn<int>("status");     // 0: nobody listens on the port; -200: 200 without a length
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");  // "remote", "empty" or a built-in page's language

    QTest::newRow("no cache") << "English" << "none" << 200 << remotePage << "remote";
    QTest::newRow("stale cache") << "Russian" << "stale" << 200 << remotePage << "remote";
    QTest::newRow("date not readable") << "English" << "bad date" << 200 << remotePage << "remote";
    QTest::newRow("not found") << "Ukrainian" << "none" << 404 << QByteArray("<p>missing</p>") << "Ukrainian";
    QTest::newRow("closed port") << "German" << "stale" << 0 << QByteArray() << "German";
    QTest::newRow("empty body") << "English" << "none" << 200 << QByteArray() << "empty";
    QTest::newRow("no built-in page") << "Polish" << "none" << 404 << QByteArray() << "English";
    // The padding makes the body exactly maxPageSize bytes, which is still accepted. The next row
    // adds one byte and falls back to the built-in English page.
    QTest::newRow("largest page taken") << "English" << "none" << 200
                                        << (remotePage + QByteArray(sdiPromo::maxPageSize - remotePage.size(), ' '))
                                        << "remote";
    QTest::newRow("page too large") << "English" << "none" << 200
                                    << (remotePage + QByteArray(sdiPromo::maxPageSize - remotePage.size() + 1, ' '))
                                    << "English";
    // The size limit must also hold when the server sends 200 without announcing a length.
    QTest::newRow("page too large, length not announced")
        << "English" << "none" << -200
        << (remotePage + QByteArray(sdiPromo::maxPageSize - remotePage.size() + 1, ' ')) << "English";
    QTest::newRow("length not announced") << "English" << "none" << -200 << remotePage << "remote";
}

void tst_promo::download()
{
    QFETCH(QString, language);
    QFETCH(QString, cache);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    // The stale entry is dated yesterday, so the page must download again.
    if (cache == QLatin1String("stale")) {
        QVERIFY(PromoCache::store(QDate::currentDate().addDays(-1), QStringLiteral("<p>old news</p>")));
    } else if (cache == QLatin1String("bad date")) {
        // Writes NextUpdate directly as unreadable text into the same store PromoCache uses;
        // cacheClear shows PromoCache writing its NextUpdate there.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanite"),
                        QStringLiteral("Vesk"));
        store.setValue(QStringLiteral("NextUpdate"), QStringLiteral("soon"));
        store.setValue(QStringLiteral("Content"), QStringLiteral("<p>old news</p>"));
    }
    // For example, -200 gives status 200 with announceLength false. 200 gives status 200 with
    // announceLength true.
    server->status = qAbs(status);
    server->announceLength = status > 0;
    server->body = body;
    // The url is read before the server is deleted, so it names a port nobody listens on any more.
    if (status == 0) {
        // Take a free port, then close it: the connection is refused.
        const QString url = server->url();
        delete server;
        server = nullptr;
        qputenv("VESK_SITE_URL", url.toUtf8());
    }

    Translator translator;
    sdiPromo page(nullptr, &translator, language);
    // The built-in page shows at once, while the download runs.
    const QString builtIn = builtInPage(QFile::exists(QStringLiteral(":/lang/lang/%1.html").arg(language))
                                            ? language
                                            : QStringLiteral("English"));
    QCOMPARE(shownText(page), plainTextOf(builtIn));
    // Nothing is fetched before the page is on screen: the window does not
    // wait for the network.
    QCoreApplication::processEvents();
    QVERIFY(!downloading(page));
    // Before painting, the cache has not yet been rewritten with the three-day date.
    QVERIFY(PromoCache::read().nextUpdate != QDate::currentDate().addDays(3));
    QVERIFY(painted(page));
    // Settled: whatever came of it has been stored.
    QTRY_COMPARE(PromoCache::read().nextUpdate, QDate::currentDate().addDays(3));
    QTRY_VERIFY(!downloading(page));

    QString content;
    // "remote" expects the served body, "empty" expects no text, and anything else names the
    // built-in page expected.
    if (expected == QLatin1String("remote"))
        content = QString::fromUtf8(body);
    else if (expected != QLatin1String("empty"))
        content = builtInPage(expected);
    QCOMPARE(shownText(page), plainTextOf(content));
    // server is null in the closed-port row, so no request can be checked there.
    if (server)
        QCOMPARE(server->paths, QStringList(QStringLiteral("/promo/%1.html").arg(language)));

    // Whatever came of it is kept for three more days.
    const PromoCache::Entry entry = PromoCache::read();
    QVERIFY(entry.present);
    QCOMPARE(entry.nextUpdate, QDate::currentDate().addDays(3));
    // A failed download still stores the fallback page that is shown, so the next three days do
    // not retry.
    QCOMPARE(entry.content, content);
}

void tst_promo::freshCache_data()
{
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");  // empty: the built-in page
    // A next-update date of today still counts as fresh.
    QTest::newRow("last day") << 0 << "<p>cached news</p>" << "cached news";
    QTest::newRow("three days left") << 3 << "<p>cached news</p>" << "cached news";
    // Empty cached content shows the built-in page of the translator's language.
    QTest::newRow("empty content") << 2 << "" << "";
}

void tst_promo::freshCache()
{
    QFETCH(int, daysLeft);
    QFETCH(QString, content);
    QFETCH(QString, expected);

    QVERIFY(PromoCache::store(QDate::currentDate().addDays(daysLeft), content));
    Translator translator;
    translator.language = QStringLiteral("Russian");
    // The page must log this debug line while it is built. QTest fails the test if an ignored
    // message never arrives.
    QTest::ignoreMessage(QtDebugMsg, "not INCOGNITO");
    // An empty language makes the page take Russian from the translator.
    sdiPromo page(nullptr, &translator, QString());
    QCOMPARE(shownText(page), expected.isEmpty() ? plainTextOf(builtInPage(QStringLiteral("Russian"))) : expected);
    QVERIFY(painted(page));
    QCoreApplication::processEvents();
    QVERIFY(!downloading(page));
    // No request reached the server at all.
    QVERIFY(server->paths.isEmpty());
    // Showing the cache leaves it as it was.
    QCOMPARE(PromoCache::read().content, content);
    QCOMPARE(PromoCache::read().nextUpdate, QDate::currentDate().addDays(daysLeft));
}

void tst_promo::cacheOfAnotherLanguage_data()
{
    QTest::addColumn<QString>("cachedIn"); // the language the page was kept in
    QTest::addColumn<bool>("downloads");
    QTest::newRow("kept in English, shown in Russian") << "English" << true;
    QTest::newRow("kept in Russian") << "Russian" << false;
    // A cache kept without a language is accepted for any language.
    QTest::newRow("kept without its language") << "" << false;
}

void tst_promo::cacheOfAnotherLanguage()
{
    QFETCH(QString, cachedIn);
    QFETCH(bool, downloads);
    // The third argument is the language the cached page was kept in.
    QVERIFY(PromoCache::store(QDate::currentDate().addDays(2), QStringLiteral("<p>cached news</p>"), cachedIn));
    server->status = 200;
    server->body = "<html><body><p>Новости</p></body></html>";
    Translator translator;
    translator.language = QStringLiteral("Russian");
    sdiPromo page(nullptr, &translator, QString());
    if (!downloads) {
        QVERIFY(painted(page));
        QCoreApplication::processEvents();
        QVERIFY(!downloading(page));
        QCOMPARE(shownText(page), QStringLiteral("cached news"));
        return;
    }
    // The other language's page is not shown, not even while the download runs.
    QCOMPARE(shownText(page), plainTextOf(builtInPage(QStringLiteral("Russian"))));
    QVERIFY(painted(page));
    QTRY_COMPARE(server->paths, QStringList(QStringLiteral("/promo/Russian.html")));
    QTRY_VERIFY(!downloading(page));
    // Checked again after the download ends, to confirm exactly one request was made.
    QCOMPARE(server->paths, QStringList(QStringLiteral("/promo/Russian.html")));
    QCOMPARE(shownText(page), QStringLiteral("Новости"));
    QCOMPARE(PromoCache::read().language, QStringLiteral("Russian"));
}

// A page closed while its download waits for the server: the download goes
// with it, and nothing is shown or stored afterwards.
void tst_promo::closedWhileDownloading()
{
    // The server takes the request but does not answer, so the download stays pending.
    server->silent = true;
    auto *page = new sdiPromo(nullptr, nullptr, QStringLiteral("English"));
    QVERIFY(painted(*page));
    QTRY_COMPARE(server->paths, QStringList(QStringLiteral("/promo/English.html")));
    QVERIFY(downloading(*page));
    delete page;
    // Gives any late reply 100 ms to arrive before the cache is checked.
    QTest::qWait(100);
    QVERIFY(!PromoCache::read().present);
}

// Messages logged while 'watching' is alive, passed on to the handler before.
class LogWatch
{
public:
    // The handler that was installed before is kept, so record can pass messages on and the
    // destructor can restore it.
    LogWatch() { previous = qInstallMessageHandler(&LogWatch::record); }
    ~LogWatch() { qInstallMessageHandler(previous); }
    static QStringList &seen()
    {
        // A function-local static, shared by every LogWatch and kept across tests until cleared.
        static QStringList lines;
        return lines;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        seen() << text;
        // Passing the message on lets the earlier handler, QTest's own, still see it, so
        // ignoreMessage matches it.
        previous(type, context, text);
    }
    // Static because record is a plain function pointer for qInstallMessageHandler and has no
    // object.
    static inline QtMessageHandler previous = nullptr;
};

void tst_promo::missingModule_data()
{
    QTest::addColumn<bool>("stale"); // a page kept from before, out of date
    QTest::newRow("nothing kept") << false;
    QTest::newRow("stale page kept") << true;
}

// An installation that lacks the download module: the built-in page shows,
// and nothing is stored as if a download had failed, so the page is fetched
// at the first start once the module is back.
void tst_promo::missingModule()
{
    QFETCH(bool, stale);
    const QDate old = QDate::currentDate().addDays(-1);
    if (stale)
        QVERIFY(PromoCache::store(old, QStringLiteral("<p>old news</p>"), QStringLiteral("English")));
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // An empty folder, so looking up the module there fails.
    LibraryModule::setFolder(empty.path());
    LogWatch watch;
    // Clears lines left over from earlier tests, since the list is static.
    LogWatch::seen().clear();
    // The regular expression accepts any system error text after the colon.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("cannot load the module libvesk_download\\.so: .*"));
    {
        // The page lives in its own block, so it is destroyed before the module folder is
        // restored.
        sdiPromo page(nullptr, nullptr, QStringLiteral("English"));
        QVERIFY(painted(page));
        QTRY_VERIFY(LogWatch::seen().join(QLatin1Char('\n')).contains("cannot load the module"));
        QCoreApplication::processEvents();
        QCOMPARE(shownText(page), plainTextOf(builtInPage(QStringLiteral("English"))));
    }
    // An empty string returns the module lookup to its normal folder.
    LibraryModule::setFolder(QString());
    QVERIFY(server->paths.isEmpty());
    const PromoCache::Entry entry = PromoCache::read();
    // An entry exists only if a stale one was kept before, and that entry must be left unchanged.
    QCOMPARE(entry.present, stale);
    if (stale) {
        QCOMPARE(entry.nextUpdate, old);
        QCOMPARE(entry.content, QStringLiteral("<p>old news</p>"));
    }
}

void tst_promo::promoUrl_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("url");
    // With VESK_SITE_URL unset, the page uses its default site.
    QTest::newRow("default site") << "" << "English" << "https://vesk.example.org/promo/English.html";
    QTest::newRow("site with a slash") << "http://127.0.0.1:8080/" << "German"
                                       << "http://127.0.0.1:8080/promo/German.html";
    QTest::newRow("site in a folder") << "http://127.0.0.1/vesk" << "Ukrainian"
                                      << "http://127.0.0.1/vesk/promo/Ukrainian.html";
    // "?" becomes %3F and "#" becomes %23, so the language stays part of the file name and cannot
    // add a query or fragment.
    QTest::newRow("odd language name") << "http://127.0.0.1" << "a?b#c" << "http://127.0.0.1/promo/a%3Fb%23c.html";
}

void tst_promo::promoUrl()
{
    QFETCH(QString, site);
    QFETCH(QString, language);
    QFETCH(QString, url);
    // A fresh cache: no download is started by the page.
    QVERIFY(PromoCache::store(QDate::currentDate(), QStringLiteral("<p>x</p>")));
    if (site.isEmpty())
        qunsetenv("VESK_SITE_URL");
    else
        qputenv("VESK_SITE_URL", site.toUtf8());
    sdiPromo page(nullptr, nullptr, language);
    QCOMPARE(page.promoUrl().toString(QUrl::FullyEncoded), url);
}

void tst_promo::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("opened");  // empty: nothing opens
    QTest::newRow("http") << "http://127.0.0.1/news.html" << "http://127.0.0.1/news.html";
    QTest::newRow("https") << "https://127.0.0.1/a" << "https://127.0.0.1/a";
    QTest::newRow("upper-case scheme") << "HTTPS://127.0.0.1/b" << "https://127.0.0.1/b";
    // SITE is replaced by the server's url in links(), so a relative href resolves against the
    // site.
    QTest::newRow("relative to the site") << "/download.html" << "SITE/download.html";
    // Schemes other than http and https must never reach the opener.
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("mail") << "mailto:someone@example.org" << "";
    QTest::newRow("other program") << "ftp://127.0.0.1/x" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
}

void tst_promo::links()
{
    QFETCH(QString, href);
    QFETCH(QString, opened);

    server->body = "<html><body><p><a href=\"" + href.toUtf8() + "\">link</a></p></body></html>";
    LinkRecorder recorder;
    // Replaces the real opener for this test. Returning true reports that the url was opened.
    UrlOpener::setHandler([&recorder](const QUrl &url) {
        recorder.open(url);
        return true;
    });

    {
        sdiPromo page(nullptr, nullptr, QStringLiteral("English"));
        page.resize(400, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(shownText(page), QStringLiteral("link"));
        QTRY_VERIFY(!downloading(page));

        // A real click on the link.
        auto *browser = page.findChild<QTextBrowser *>(QStringLiteral("htmlDetail"));
        // The text cursor starts at the beginning of the text "link", so 8 pixels to the right of
        // its centre lands on the link.
        const QPoint at = browser->cursorRect(browser->textCursor()).center() + QPoint(8, 0);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Restores the default opener so later tests do not record into this recorder.
    UrlOpener::setHandler({});

    if (opened.isEmpty()) {
        QVERIFY(recorder.opened.isEmpty());
    } else {
        opened.replace(QStringLiteral("SITE"), server->url());
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl(opened)});
    }
}

// The download module is found beside the engine library; a module or an
// entry point that is not there gives null and a warning, not a crash.
void tst_promo::modules()
{
    // The lookup gives a non-null pointer when both the module file and the entry point exist.
    QVERIFY(LibraryModule::symbol(PageDownload::moduleFile, PageDownload::startSymbol));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot load the module libvesk_none\\.so: .*"));
    QVERIFY(!LibraryModule::symbol("libvesk_none.so", "anything"));
    // Asked again, it is not tried again.
    QVERIFY(!LibraryModule::symbol("libvesk_none.so", "anything"));
    // A module that loads but lacks the entry point gives a warning with this exact text.
    QTest::ignoreMessage(QtWarningMsg, "the module libvesk_download.so has no vesk_none");
    QVERIFY(!LibraryModule::symbol(PageDownload::moduleFile, "vesk_none"));
}

void tst_promo::cacheClear()
{
    // A fixed date checks the stored form, which is ISO "2030-01-02".
    QVERIFY(PromoCache::store(QDate(2030, 1, 2), QStringLiteral("<p>x</p>")));
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvanite"), QStringLiteral("Vesk"));
    // The file lies inside configDir, which proves the redirect from initTestCase took effect.
    QCOMPARE(store.fileName(), configDir.filePath(QStringLiteral("Orvanite/Vesk.conf")));
    QCOMPARE(store.value(QStringLiteral("NextUpdate")).toString(), QStringLiteral("2030-01-02"));
    QVERIFY(PromoCache::clear());
    // sync() rereads the file, so this separate QSettings object sees what clear() removed.
    store.sync();
    QVERIFY(!store.contains(QStringLiteral("NextUpdate")));
    QVERIFY(!store.contains(QStringLiteral("Content")));
    QVERIFY(!PromoCache::read().present);
}

void tst_promo::picture_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "German", "Russian", "Ukrainian"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

void tst_promo::picture()
{
    // The built-in page as the form area shows it, kept as a picture to look
    // at when VESK_PICTURES_DIR names a folder.
    QFETCH(QString, language);
    // A fresh, empty entry makes the page show its built-in text and start no download.
    QVERIFY(PromoCache::store(QDate::currentDate(), QString()));
    sdiPromo page(nullptr, nullptr, language);
    page.resize(600, 560);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = page.grab().toImage();
    QVERIFY(!image.isNull());
    const QString target = qEnvironmentVariable("VESK_PICTURES_DIR");
    if (!target.isEmpty())
        QVERIFY(image.save(QStringLiteral("%1/promo-%2.png").arg(target, language)));
}

VESK_TEST_MAIN(tst_promo)
#include "tst_promo.moc"
