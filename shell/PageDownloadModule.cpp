// The download module (libvesk_download.so): the program's only use of the
// network library, loaded when a page is first fetched (PageDownload.h).
#include "PageDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

extern "C" Q_DECL_EXPORT QObject *vesk_startPageDownload(QObject *parent, const QUrl &url, qint64 maxSize,
                                                         int timeoutMs, const PageDownload::Done &done)
{
    auto *manager = new QNetworkAccessManager(parent);
    QNetworkRequest request(url);
    // A server that stops answering must not hold the reply for ever.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager->get(request);
    // Stop as soon as the page is known to be too large, rather than taking
    // it all into memory first.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxSize](qint64 received, qint64 total) {
        if (received > maxSize || total > maxSize)
            reply->abort();
    });
    // The manager is the context: deleted, it takes the reply and this
    // connection with it, and nothing is called.
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, maxSize, done] {
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        const bool ok = reply->error() == QNetworkReply::NoError && body.size() <= maxSize;
        manager->deleteLater();
        done(ok, ok ? body : QByteArray());
    });
    return manager;
}

static_assert(std::is_same_v<decltype(vesk_startPageDownload), PageDownload::StartFunction>,
              "the loader calls the module's entry point through this type");
