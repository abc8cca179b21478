#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkDiskCache;

namespace QM::Support {

// The one network session of the support content and its screens, with the kit's URL
// cache. Lives on the main thread; every request of the support centre goes through it.
class ContentSession : public QObject {
    Q_OBJECT
public:
    struct Download {
        int status = 0;           // HTTP status; 0 when the request failed
        QByteArray body;
        QString error;            // empty on success
        QList<QPair<QByteArray, QByteArray>> headers;
        bool succeeded() const { return error.isEmpty(); }
        bool isHTTPSuccess() const { return succeeded() && status >= 200 && status < 300; }
    };

    static constexpr qint64 diskCapacity = 671'088'640; // 640 MiB
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    static ContentSession& shared();

    // Makes a disk cache at `directory` the session's cache, replacing any earlier one.
    void installCache(const QString& directory);
    bool hasCache() const;
    bool isCached(const QUrl& url) const;
    // Stores a 200 answer for `url` so that later loads preferring the cache find it.
    void store(const QUrl& url, const Download& download);

    // `preferCache` answers from the cache when it holds the URL (pictures); otherwise
    // the protocol's own rules decide (documents). An answer beyond the setting
    // "support_max_response_bytes" (64 MiB) fails with nothing read.
    QCoro::Task<Download> get(QUrl url, bool preferCache = false, bool saveToCache = true,
                              std::chrono::milliseconds timeout = defaultTimeout);

private:
    ContentSession();

    QNetworkAccessManager* network_ = nullptr;
    QNetworkDiskCache* cache_ = nullptr;
};

} // namespace QM::Support
