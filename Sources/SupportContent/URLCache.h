#pragma once

#include <QAbstractNetworkCache>
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QUrl>

#include <optional>

#include "SupportContent/Namespace.h"

class QNetworkDiskCache;

namespace QM::SupportContent {

// The kit's URL cache: a memory tier over a disk tier. An answer is kept in both; a
// later load finds it in memory without touching the disk, and the memory tier drops
// its least recently used answers when their bytes pass its capacity (the disk tier
// still holding them).
//
// Each load writes its answer into an answer of its own (prepare), which stays the load's
// until Qt hands it back whole (insert) or the load's reply is gone: several loads of one URL
// may be under way at once, and Qt's remove(url), which a failed load calls without saying
// which answer was its own, never frees or drops an answer another load is still writing.
class URLCache : public QAbstractNetworkCache {
    Q_OBJECT
public:
    static constexpr qint64 defaultMemoryCapacity = 134'217'728; // 128 MiB
    static constexpr qint64 defaultDiskCapacity = 671'088'640;   // 640 MiB
    // What an arriving answer holds in memory; past it, the rest goes to a file beside the disk
    // tier. The request pipeline holds the same bytes as they arrive, so an answer near the size
    // limit costs that limit once, not twice.
    static constexpr qint64 arrivingBytesInMemory = 1'048'576; // 1 MiB

    explicit URLCache(const QString& directory, qint64 memoryCapacity = defaultMemoryCapacity,
                      qint64 diskCapacity = defaultDiskCapacity, QObject* parent = nullptr);

    // The disk tier is the one a test may replace to watch its reads.
    URLCache(QNetworkDiskCache* disk, qint64 memoryCapacity, QObject* parent = nullptr);
    ~URLCache() override;

    QNetworkCacheMetaData metaData(const QUrl& url) override;
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;
    QIODevice* data(const QUrl& url) override;
    bool remove(const QUrl& url) override;
    qint64 cacheSize() const override;
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void insert(QIODevice* device) override;

    // The most an answer may hold to be kept; the support content's answer limit unless set. An
    // answer that passes it is dropped as it arrives, and nothing of it is held or stored.
    void setMaxAnswerBytes(qint64 bytes) { maxAnswerBytes_ = bytes; }

    // Whether `url` is held in the memory tier.
    bool inMemory(const QUrl& url) const { return memory_.contains(url); }
    // The answers still arriving (prepared, and neither handed back nor let go by their load), and
    // the bytes of them held in memory.
    qsizetype answersArriving() const { return preparing_.size(); }
    qint64 bytesArrivingInMemory() const;

public slots:
    void clear() override;

private:
    struct Entry {
        QNetworkCacheMetaData metaData;
        QByteArray body;
    };
    void keepInMemory(const QNetworkCacheMetaData& metaData, const QByteArray& body);
    bool arriving(const QUrl& url) const;

    QNetworkDiskCache* disk_ = nullptr;
    QCache<QUrl, Entry> memory_;
    QHash<QIODevice*, QNetworkCacheMetaData> preparing_;
    std::optional<qint64> maxAnswerBytes_;
};

} // namespace QM::SupportContent
