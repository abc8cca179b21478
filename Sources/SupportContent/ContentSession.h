#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "Core/Lifetime.h"
#include "SupportContent/Namespace.h"

class QNetworkAccessManager;

namespace QM::SupportContent {

class URLCache;

// The one network session of the support content and its screens, with the kit's URL
// cache. Lives on the main thread; every request of the support centre goes through it,
// and through the kit's one request pipeline: no redirect is followed (a 3xx is an answer
// like any other), every request ends within its time-out from its start, and no answer
// beyond the size limit is held.
class ContentSession : public QObject {
    Q_OBJECT
public:
    struct Download {
        int status = 0; // HTTP status; 0 when the request failed
        QByteArray body;
        QString error; // empty on success
        QList<QPair<QByteArray, QByteArray>> headers;
        bool refused = false; // not fetched at all, by the release rule below (the session logged it)
        bool succeeded() const { return error.isEmpty(); }
        bool isHTTPSuccess() const { return succeeded() && status >= 200 && status < 300; }
    };

    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    static ContentSession& shared();

    // Makes the kit's URL cache (memory over disk at `directory`) the session's cache,
    // replacing any earlier one.
    void installCache(const QString& directory);
    bool hasCache() const;
    bool isCached(const QUrl& url) const;
    // Stores a 200 answer for `url` so that later loads preferring the cache find it.
    void store(const QUrl& url, const Download& download);

    // `preferCache` (pictures) answers from the cache when it holds the URL, with no
    // request; otherwise one download serves every load of the URL under way, and a 200
    // answer is stored when `saveToCache`. Without it (documents) the protocol's own
    // rules decide. An answer beyond the setting "support_max_response_bytes" (64 MiB)
    // fails with nothing read. A GET has no body, so Qt may send it once more after a
    // dropped connection. In release mode an address that is not https is not fetched (nor
    // answered from the cache): the content's base URL is held to the same rule. A document's
    // load is abandoned when `lifetime` ends first (its request ends and closes its connection);
    // a picture's download serves every load waiting on it, so it takes none.
    QCoro::Task<Download> get(QUrl url, bool preferCache = false, bool saveToCache = true,
                              std::chrono::milliseconds timeout = defaultTimeout,
                              std::shared_ptr<Lifetime> lifetime = nullptr);

private:
    // A picture's download that later loads of the same URL wait for.
    struct Pending;

    ContentSession();
    std::optional<Download> cached(const QUrl& url) const;
    QCoro::Task<Download> fetch(QUrl url, bool saveToCache, std::chrono::milliseconds timeout,
                                std::shared_ptr<Lifetime> lifetime = nullptr);
    QCoro::Task<Download> loadPicture(QUrl url, bool saveToCache, std::chrono::milliseconds timeout);

    QNetworkAccessManager* network_ = nullptr;
    URLCache* cache_ = nullptr;
    QHash<QUrl, std::shared_ptr<Pending>> loading_;
};

} // namespace QM::SupportContent
