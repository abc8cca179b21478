#include "SupportContent/ContentSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <qcoro/qcoronetwork.h>

#include "Core/Network/HttpExchange.h"
#include "Core/SettingsTable.h"
#include "Platform/Application/ApplicationExit.h"

namespace QM::Support {

ContentSession& ContentSession::shared() {
    const auto make = [] {
        auto* session = new ContentSession();
        if (QCoreApplication::instance() && session->thread() != QCoreApplication::instance()->thread())
            session->moveToThread(QCoreApplication::instance()->thread());
        releaseBeforeApplicationExit(session);
        return session;
    };
    // The first session is made once whichever thread asks first; a later one only after an
    // application has ended and released it.
    static QPointer<ContentSession> instance = make();
    if (!instance) instance = make();
    return *instance;
}

ContentSession::ContentSession() : network_(new QNetworkAccessManager(this)) {}

void ContentSession::installCache(const QString& directory) {
    auto* cache = new QNetworkDiskCache(this);
    cache->setCacheDirectory(directory);
    cache->setMaximumCacheSize(diskCapacity);
    network_->setCache(cache); // the manager takes ownership and drops the old cache
    cache_ = cache;
}

bool ContentSession::hasCache() const { return cache_ != nullptr; }

bool ContentSession::isCached(const QUrl& url) const { return cache_ && cache_->metaData(url).isValid(); }

void ContentSession::store(const QUrl& url, const Download& download) {
    if (!cache_) return;
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    QNetworkCacheMetaData::RawHeaderList headers;
    for (const auto& header : download.headers) headers.append(header);
    meta.setRawHeaders(headers);
    QNetworkCacheMetaData::AttributesMap attributes;
    attributes.insert(QNetworkRequest::HttpStatusCodeAttribute, download.status);
    attributes.insert(QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK"));
    meta.setAttributes(attributes);
    if (QIODevice* device = cache_->prepare(meta)) {
        device->write(download.body);
        cache_->insert(device);
    }
}

QCoro::Task<ContentSession::Download> ContentSession::get(QUrl url, bool preferCache, bool saveToCache,
                                                          std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         preferCache ? QNetworkRequest::PreferCache : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, saveToCache);

    QPointer<QNetworkReply> reply = network_->get(request);
    // Content comes from outside: an answer past the limit is dropped, not held in memory.
    const qint64 limit = SettingsTable::supportMaxResponseBytes.value();
    const auto tooLarge = HttpExchange::limitSize(reply.get(), limit);
    co_await reply.get();
    Download download;
    if (!reply) {
        download.error = QStringLiteral("the request was abandoned");
        co_return download;
    }
    if (*tooLarge) {
        download.error = QStringLiteral("the answer is larger than %1 bytes").arg(limit);
        reply->deleteLater();
        co_return download;
    }
    download.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    download.headers = reply->rawHeaderPairs();
    if (reply->isOpen()) download.body = reply->readAll();
    // An HTTP error status still delivered a body; only transport failures count as errors.
    if (reply->error() != QNetworkReply::NoError && download.status == 0) download.error = reply->errorString();
    reply->deleteLater();
    co_return download;
}

} // namespace QM::Support
