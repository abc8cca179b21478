#include "SupportContent/URLCache.h"

#include <QBuffer>
#include <QDir>
#include <QMetaMethod>
#include <QNetworkDiskCache>
#include <QTemporaryFile>

#include <memory>
#include <optional>
#include <utility>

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

// An answer as Qt writes it while it arrives: held up to the limit (in memory up to
// URLCache::arrivingBytesInMemory, then in a file), and dropped whole (nothing of it held, nothing
// stored) as soon as it passes it.
class PreparedAnswer : public QIODevice {
public:
    PreparedAnswer(qint64 limit, QString directory) : limit_(limit), directory_(std::move(directory)) {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    // The bytes it holds.
    qint64 size() const override { return size_; }
    qint64 inMemory() const { return body_.capacity(); }
    // The whole answer; nothing when it passed the limit or could not be held.
    std::optional<QByteArray> take() {
        if (dropped_) return std::nullopt;
        if (!file_) return std::move(body_);
        const std::unique_ptr<QTemporaryFile> file = std::move(file_);
        QByteArray body = file->seek(0) ? file->readAll() : QByteArray();
        if (body.size() != size_) return std::nullopt;
        return body;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (dropped_) return -1;
        if (size_ + length > limit_) return drop();
        if (!file_ && size_ + length > URLCache::arrivingBytesInMemory) {
            file_ =
                directory_.isEmpty()
                    ? std::make_unique<QTemporaryFile>()
                    : std::make_unique<QTemporaryFile>(QDir(directory_).filePath(QStringLiteral("arriving-XXXXXX")));
            if (!file_->open() || file_->write(body_) != body_.size()) return drop();
            body_ = QByteArray();
        }
        if (file_) {
            if (file_->write(data, length) != length) return drop();
        } else {
            // Growing never takes more room than it may hold in memory.
            if (body_.capacity() < size_ + length)
                body_.reserve(qMin(qMax(size_ * 2, size_ + length), URLCache::arrivingBytesInMemory));
            body_.append(data, length);
        }
        size_ += length;
        return length;
    }

    // Qt's reply watches aboutToClose of the answer it writes, from prepare() until the reply is
    // destroyed; the answer is let go once no reply watches it. Called from inside the reply's
    // destructor, so nothing but a deferred deletion may follow here.
    void connectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&QIODevice::aboutToClose)) ++watchers_;
    }
    void disconnectNotify(const QMetaMethod& signal) override {
        if (signal == QMetaMethod::fromSignal(&QIODevice::aboutToClose) && watchers_ > 0 && --watchers_ == 0)
            deleteLater();
    }

private:
    qint64 drop() {
        dropped_ = true;
        body_ = QByteArray();
        file_.reset();
        size_ = 0;
        return -1;
    }

    qint64 limit_;
    QString directory_;
    QByteArray body_;
    std::unique_ptr<QTemporaryFile> file_;
    qint64 size_ = 0;
    bool dropped_ = false;
    int watchers_ = 0;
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

URLCache::~URLCache() {
    // A load still writing its answer is told first (Qt lets go of a device that closes), so
    // nothing writes to an answer after it is freed.
    const auto answers = std::exchange(preparing_, {});
    for (auto it = answers.keyBegin(); it != answers.keyEnd(); ++it) {
        (*it)->close();
        delete *it;
    }
}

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
    // Qt calls this too for a load that ends without its whole answer, never saying which of the
    // URL's arriving answers was its own: each stays with its load until that load hands it back
    // or is gone, and the stored answer stays for the load that will replace it.
    if (arriving(url)) return true;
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
    auto* answer = new PreparedAnswer(limit, disk_->cacheDirectory());
    preparing_.insert(answer, metaData);
    connect(answer, &QObject::destroyed, this, [this, answer] { preparing_.remove(answer); });
    return answer;
}

void URLCache::insert(QIODevice* device) {
    const std::unique_ptr<QIODevice> owned(device);
    const auto found = preparing_.constFind(device);
    if (found == preparing_.constEnd()) return;
    const QNetworkCacheMetaData metaData = *found;
    preparing_.erase(found);
    // Only a whole answer is stored.
    const std::optional<QByteArray> body = static_cast<PreparedAnswer*>(device)->take();
    if (!body) return;
    keepInMemory(metaData, *body);
    if (QIODevice* stored = disk_->prepare(metaData)) {
        stored->write(*body);
        disk_->insert(stored);
    }
}

void URLCache::clear() {
    memory_.clear();
    disk_->clear();
}

qint64 URLCache::bytesArrivingInMemory() const {
    qint64 bytes = 0;
    for (auto it = preparing_.keyBegin(); it != preparing_.keyEnd(); ++it)
        bytes += static_cast<const PreparedAnswer*>(*it)->inMemory();
    return bytes;
}

bool URLCache::arriving(const QUrl& url) const {
    for (const QNetworkCacheMetaData& metaData : preparing_)
        if (metaData.url() == url) return true;
    return false;
}

void URLCache::keepInMemory(const QNetworkCacheMetaData& metaData, const QByteArray& body) {
    // An answer larger than the whole tier is not kept (QCache refuses it).
    memory_.insert(metaData.url(), new Entry{metaData, body}, qMax<qsizetype>(body.size(), 1));
}

} // namespace QM::SupportContent
