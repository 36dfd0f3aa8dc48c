#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class Translator;

namespace Ui {
class sdiPromo;
}

// The start page of the form area: news from the program's web site in the
// interface language, cached for three days, with a built-in page while no
// fresh one is at hand and whenever the download fails.
class sdiPromo : public QWidget
{
    Q_OBJECT

public:
    // A reply larger than this counts as a failed download.
    static constexpr qint64 maxPageSize = 256 * 1024;

    // The language name picks the built-in page and the remote one; when it
    // is empty the translator's language is taken.
    sdiPromo(QWidget *parent, const Translator *translator, const QString &language);
    ~sdiPromo() override;

    // The remote page: the site address with "/promo/<language>.html".
    QUrl promoUrl() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void linkClicked(const QUrl &url);

private:
    // The built-in page of the language (English when it has none).
    QString localPage() const;
    void showLocalPage();
    void download();
    void downloadFinished(bool ok, const QByteArray &body);
    void saveCache();
    QString translated(const char *key) const;

    Ui::sdiPromo *ui;
    QString language;
    const Translator *translator;
    // The page last loaded from the resources or from the network.
    QString html;
    // Whether the browser shows the built-in page.
    bool localShown = false;
    // The download under way, if any.
    QPointer<QObject> m_download;
};
