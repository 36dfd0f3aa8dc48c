#include "sdiPromo.h"
#include "shellLog.h"
#include "ui_sdiPromo.h"

#include "MessageSeam.h"
#include "PageDownload.h"
#include "PromoCache.h"
#include "SiteAddress.h"
#include "Translator.h"
#include "UrlOpener.h"

#include <QDebug>
#include <QEvent>
#include <QFile>

namespace {
// Days a stored page is reused after the day it was stored.
constexpr int cacheDays = 3;
}

sdiPromo::sdiPromo(QWidget *parent, const Translator *translator, const QString &language)
    : QWidget(parent)
    , ui(new Ui::sdiPromo)
    , language(language.isEmpty() && translator ? translator->language : language)
    , translator(translator)
{
    ui->setupUi(this);
    // The page may come from outside: its links are checked before anything
    // opens them (linkClicked), never followed inside the browser.
    connect(ui->htmlDetail, &QTextBrowser::anchorClicked, this, &sdiPromo::linkClicked);
    qCDebug(lcShell, "not INCOGNITO");

    // The page is set once: each setHtml lays the whole page out again.
    const PromoCache::Entry cache = PromoCache::read();
    // A page kept in another language is the old language's news: fetch
    // the page of this one.
    const bool fresh = cache.present && cache.nextUpdate.isValid() && cache.nextUpdate >= QDate::currentDate()
        && PromoCache::shownIn(cache, this->language);
    if (fresh && !cache.content.isEmpty())
        ui->htmlDetail->setHtml(cache.content);
    else
        showLocalPage();
    // Fetched once the page has been painted: the window does not wait for
    // the network module to load, and the built-in page shows meanwhile.
    if (!fresh)
        ui->htmlDetail->viewport()->installEventFilter(this);
}

sdiPromo::~sdiPromo()
{
    // A download still running ends here, before the page it fills.
    delete m_download;
    delete ui;
}

bool sdiPromo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == ui->htmlDetail->viewport()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &sdiPromo::download, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

QUrl sdiPromo::promoUrl() const
{
    QUrl url(siteUrl());
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/promo/") + language + QStringLiteral(".html"));
    return url;
}

QString sdiPromo::localPage() const
{
    QString name = QStringLiteral(":/lang/lang/%1.html").arg(language);
    if (!QFile::exists(name))
        name = QStringLiteral(":/lang/lang/English.html");
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void sdiPromo::showLocalPage()
{
    const QString page = localPage();
    if (page.isNull())
        return;
    // Already on show (a download that failed): left as it is.
    if (localShown && page == html)
        return;
    html = page;
    ui->htmlDetail->setHtml(html);
    localShown = true;
}

void sdiPromo::download()
{
    if (m_download)
        return;
    m_download = PageDownload::start(this, promoUrl(), maxPageSize, 30000,
                                     [this](bool ok, const QByteArray &body) { downloadFinished(ok, body); });
    // Without the module no download was tried: the built-in page shows,
    // and nothing is kept for three days, so that a mended installation
    // downloads at its next start.
    if (!m_download)
        showLocalPage();
}

void sdiPromo::downloadFinished(bool ok, const QByteArray &body)
{
    m_download = nullptr;
    if (!ok) {
        showLocalPage();
    } else {
        html = QString::fromUtf8(body);
        ui->htmlDetail->setHtml(html);
        localShown = false;
    }
    saveCache();
}

void sdiPromo::saveCache()
{
    // A store that cannot be written only costs a download at the next start.
    PromoCache::store(QDate::currentDate().addDays(cacheDays), html, language);
}

void sdiPromo::linkClicked(const QUrl &url)
{
    const QUrl target = url.isRelative() ? promoUrl().resolved(url) : url;
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        UrlOpener::open(target, UrlOpener::showing(translated("No program was found to open %1."),
                                                   [title = translated("Error")](const QString &text) {
                                                       criticalBox(title, text);
                                                   }));
}

QString sdiPromo::translated(const char *key) const
{
    const QString text = QString::fromUtf8(key);
    return translate(translator, text);
}
