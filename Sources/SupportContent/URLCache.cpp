#include "SupportContent/URLCache.h"

#include <QBuffer>
#include <QNetworkDiskCache>

#include "Core/SettingsTable.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

namespace {
QNetworkDiskCache* diskCache(const QString& directory, qint64 capacity) {
    auto* disk = new QNetworkDiskCache();
    disk->setCacheDirectory(directory);
    disk->setMaximumCacheSize(capacity);
    return disk;
}

// An answer as Qt writes it while it arrives: held up to the limit, and dropped whole (nothing of
// it held, nothing stored) as soon as it passes it.
class PreparedAnswer : public QIODevice {
public:
    explicit PreparedAnswer(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    // The bytes it holds.
    qint64 size() const override { return body_.size(); }
    bool passedLimit() const { return passedLimit_; }
    QByteArray take() { return std::move(body_); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (passedLimit_) return -1;
        const qint64 size = body_.size();
        if (size + length > limit_) {
            passedLimit_ = true;
            body_ = QByteArray();
            return -1;
        }
        // Growing never takes more room than the limit allows.
        if (body_.capacity() < size + length) body_.reserve(qMin(qMax(size * 2, size + length), limit_));
        body_.append(data, length);
        return length;
    }

private:
    qint64 limit_;
    QByteArray body_;
    bool passedLimit_ = false;
};

QIODevice* reading(const QByteArray& body) {
    auto* buffer = new QBuffer();
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}
} // namespace

URLCache::URLCache(const QString& directory, qint64 memoryCapacity, qint64 diskCapacity, QObject* parent)
    : URLCache(diskCache(directory, diskCapacity), memoryCapacity, parent) {}

URLCache::URLCache(QNetworkDiskCache* disk, qint64 memoryCapacity, QObject* parent)
    : QAbstractNetworkCache(parent), disk_(disk), memory_(memoryCapacity) {
    disk_->setParent(this);
}

URLCache::~URLCache() { qDeleteAll(preparing_.keyBegin(), preparing_.keyEnd()); }

QNetworkCacheMetaData URLCache::metaData(const QUrl& url) {
    if (const Entry* entry = memory_.object(url)) return entry->metaData;
    return disk_->metaData(url);
}

void URLCache::updateMetaData(const QNetworkCacheMetaData& metaData) {
    if (Entry* entry = memory_.object(metaData.url())) entry->metaData = metaData;
    disk_->updateMetaData(metaData);
}

QIODevice* URLCache::data(const QUrl& url) {
    if (const Entry* entry = memory_.object(url)) return reading(entry->body);
    const std::unique_ptr<QIODevice> stored(disk_->data(url));
    if (!stored) return nullptr;
    const QByteArray body = stored->readAll();
    keepInMemory(disk_->metaData(url), body);
    return reading(body);
}

bool URLCache::remove(const QUrl& url) {
    // A load that fails half-way removes its URL instead of inserting the prepared device.
    for (auto it = preparing_.begin(); it != preparing_.end();) {
        if (it.value().url() != url) {
            ++it;
            continue;
        }
        delete it.key();
        it = preparing_.erase(it);
    }
    const bool inMemory = memory_.remove(url);
    return disk_->remove(url) || inMemory;
}

qint64 URLCache::cacheSize() const { return disk_->cacheSize(); }

QIODevice* URLCache::prepare(const QNetworkCacheMetaData& metaData) {
    // Only what the disk tier would keep: an answer marked not to be stored is not stored anywhere.
    if (!metaData.isValid() || !metaData.saveToDisk()) return nullptr;
    const qint64 limit = maxAnswerBytes_.value_or(Core::SettingsTable::supportMaxResponseBytes.value());
    for (const auto& [name, value] : metaData.rawHeaders()) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 && value.trimmed().toLongLong() > limit)
            return nullptr;
    }
    auto* answer = new PreparedAnswer(limit);
    preparing_.insert(answer, metaData);
    return answer;
}

void URLCache::insert(QIODevice* device) {
    const std::unique_ptr<QIODevice> owned(device);
    const auto found = preparing_.constFind(device);
    if (found == preparing_.constEnd()) return;
    const QNetworkCacheMetaData metaData = *found;
    preparing_.erase(found);
    auto* answer = static_cast<PreparedAnswer*>(device);
    // Only a whole answer is stored.
    if (answer->passedLimit()) return;
    const QByteArray body = answer->take();
    keepInMemory(metaData, body);
    if (QIODevice* stored = disk_->prepare(metaData)) {
        stored->write(body);
        disk_->insert(stored);
    }
}

void URLCache::clear() {
    memory_.clear();
    disk_->clear();
}

void URLCache::keepInMemory(const QNetworkCacheMetaData& metaData, const QByteArray& body) {
    // An answer larger than the whole tier is not kept (QCache refuses it).
    memory_.insert(metaData.url(), new Entry{metaData, body}, qMax<qsizetype>(body.size(), 1));
}

} // namespace QM::SupportContent
