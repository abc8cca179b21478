/*
 * Fetches support content over one shared session. get first applies the release rule of
 * RelativeURL::mayFetch. Documents then go straight to fetch. Pictures are answered from the URL
 * cache, join a download already under way in `loading_`, or start one through loadPicture.
 * loadPicture stores a 200 answer and resumes every joined coroutine. fetch wraps
 * HttpExchange::get with the time-out, the size limit and the cache-save attribute, and turns the
 * answer into a Download.
 */
#include "SupportContent/ContentSession.h"

#include <coroutine>
#include <vector>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include "Core/Log.h"
#include "Core/Network/HttpExchange.h"
#include "Core/SettingsTable.h"
#include "Platform/Application/ApplicationExit.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/RelativeURL.h"
#include "SupportContent/URLCache.h"

namespace QM::SupportContent {

// result is set once, by loadPicture; waiting holds the coroutines suspended in Joined until then.
struct ContentSession::Pending {
    std::optional<Download> result;
    std::vector<std::coroutine_handle<>> waiting;

    struct Joined {
        Pending* pending;
        // A join that comes after the result is set goes on without suspending.
        bool await_ready() const { return pending->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiting.push_back(handle); }
        // Each waiter receives its own copy of the shared result.
        Download await_resume() const { return *pending->result; }
    };
};

// The session is moved to the application's thread, so it and its child network manager live there
// whichever thread first asks.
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
    // The QPointer becomes null once the released session is deleted, and the next call makes a
    // fresh one.
    if (!instance) instance = make();
    return *instance;
}

// The network manager is a child of the session and goes with it; there is no cache until
// installCache.
ContentSession::ContentSession() : network_(new QNetworkAccessManager(this)) {}

void ContentSession::installCache(const QString& directory) {
    auto* cache = new URLCache(directory);
    network_->setCache(cache); // the manager takes ownership and drops the old cache
    // cache_ does not own the cache; the manager does.
    cache_ = cache;
}

bool ContentSession::hasCache() const { return cache_ != nullptr; }

bool ContentSession::isCached(const QUrl& url) const { return cache_ && cache_->metaData(url).isValid(); }

// Without a cache this does nothing. The entry carries the download's headers and status, and
// always the reason "OK".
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
    // prepare may refuse the entry; then nothing is written. insert commits what was written.
    if (QIODevice* device = cache_->prepare(meta)) {
        device->write(download.body);
        cache_->insert(device);
    }
}

// Rebuilds a Download from the cached entry, with no error, so succeeded() is true. Missing
// metadata or data gives nullopt.
std::optional<ContentSession::Download> ContentSession::cached(const QUrl& url) const {
    if (!cache_) return std::nullopt;
    const QNetworkCacheMetaData meta = cache_->metaData(url);
    if (!meta.isValid()) return std::nullopt;
    // The device returned by `data` belongs to the caller, so it is freed here.
    const std::unique_ptr<QIODevice> stored(cache_->data(url));
    if (!stored) return std::nullopt;
    Download download;
    download.status = meta.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    download.headers = meta.rawHeaders();
    download.body = stored->readAll();
    return download;
}

QCoro::Task<ContentSession::Download> ContentSession::get(QUrl url, bool preferCache, bool saveToCache,
                                                          std::chrono::milliseconds timeout,
                                                          std::shared_ptr<Lifetime> lifetime) {
    // The check comes before any cache lookup, so a cached address that breaks the rule is not
    // answered either. A refused Download has status 0 and an error.
    if (!RelativeURL::mayFetch(url)) {
        Log::shared().log(QStringLiteral("*** Support content not fetched (in release mode only an https address "
                                         "is): ") +
                              Log::outside(url.toString(QUrl::FullyEncoded)),
                          Log::Severity::error);
        Download refused;
        refused.error = QStringLiteral("in release mode only an https address is fetched");
        refused.refused = true;
        co_return refused;
    }
    // Named values, neither temporaries inside a co_await nor declarations in conditions:
    // GCC 12 destroys such objects twice.
    if (!preferCache) {
        // Only documents pass `lifetime`; the protocol's cache rules apply inside the manager.
        auto fetching = fetch(std::move(url), saveToCache, timeout, std::move(lifetime));
        co_return co_await std::move(fetching);
    }
    std::optional<Download> hit = cached(url);
    if (hit) co_return std::move(*hit);
    // `value` gives a null pointer when no download of this URL is under way.
    const std::shared_ptr<Pending> pending = loading_.value(url);
    if (pending) {
        Pending::Joined joined{pending.get()};
        co_return co_await joined;
    }
    // Pictures take no lifetime, since other loads may be waiting on this download.
    auto loading = loadPicture(std::move(url), saveToCache, timeout);
    co_return co_await std::move(loading);
}

QCoro::Task<ContentSession::Download> ContentSession::loadPicture(QUrl url, bool saveToCache,
                                                                  std::chrono::milliseconds timeout) {
    // The entry is registered before the first suspension, so a second get for the same URL joins
    // it instead of starting another request.
    const auto pending = std::make_shared<Pending>();
    loading_.insert(url, pending);
    QPointer<ContentSession> self(this);
    // Passing false stops the manager from saving the answer itself; store below writes only 200
    // answers.
    auto fetching = fetch(url, false, timeout);
    Download download = co_await std::move(fetching);
    // The session may have been deleted during the await. The table and the cache are then left
    // alone, but the waiters are still resumed.
    if (self) {
        loading_.remove(url);
        if (saveToCache && download.succeeded() && download.status == 200) store(url, download);
    }
    // Set before resuming, so each waiter's await_resume finds a value.
    pending->result = download;
    // The others go on at once: a load ended by the application's exit must still finish them,
    // and no event loop turns after that.
    for (const auto handle : std::exchange(pending->waiting, {})) handle.resume();
    co_return download;
}

QCoro::Task<ContentSession::Download> ContentSession::fetch(QUrl url, bool saveToCache,
                                                            std::chrono::milliseconds timeout,
                                                            std::shared_ptr<Lifetime> lifetime) {
    QNetworkRequest request(url);
    // The time-out is given to Qt in milliseconds: 60 000 by default.
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, saveToCache);
    // Content comes from outside: an answer past the limit is dropped, not held in memory.
    const qint64 limit = SettingsTable::supportMaxResponseBytes.value();
    auto getting = HttpExchange::get(*network_, request, limit, std::move(lifetime));
    const HttpExchange::Answer answer = co_await std::move(getting);
    Download download;
    // A too-large answer keeps status 0 and an empty body.
    if (answer.tooLarge) {
        download.error = QStringLiteral("the answer is larger than %1 bytes").arg(limit);
    } else if (!answer.arrived()) {
        download.error = answer.transportErrorText;
    } else {
        // An HTTP error status still delivered a body; only transport failures count as errors.
        download.status = answer.status;
        download.headers = answer.headers;
        download.body = answer.body;
    }
    co_return download;
}

} // namespace QM::SupportContent
