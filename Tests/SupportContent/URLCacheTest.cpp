#include <QNetworkDiskCache>
#include <QTemporaryDir>
#include <QtTest>

#include "SupportContent/URLCache.h"

using namespace QM::SupportContent;

namespace {

// Counts what is read from the disk tier.
class WatchedDisk : public QNetworkDiskCache {
public:
    int reads = 0;
    QIODevice* data(const QUrl& url) override {
        ++reads;
        return QNetworkDiskCache::data(url);
    }
};

QUrl urlOf(const QString& name) { return QUrl(QStringLiteral("https://cdn.example/ttp/") + name); }

void put(URLCache& cache, const QString& name, qsizetype size) {
    QNetworkCacheMetaData meta;
    meta.setUrl(urlOf(name));
    meta.setSaveToDisk(true);
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200}});
    QIODevice* device = cache.prepare(meta);
    QVERIFY(device);
    device->write(QByteArray(size, name.at(0).toLatin1()));
    cache.insert(device);
}

QByteArray read(URLCache& cache, const QString& name) {
    const std::unique_ptr<QIODevice> device(cache.data(urlOf(name)));
    return device ? device->readAll() : QByteArray();
}

} // namespace

class URLCacheTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    WatchedDisk* disk(const QString& name) {
        auto* disk = new WatchedDisk();
        disk->setCacheDirectory(dir_.filePath(name));
        return disk;
    }

private slots:
    void anAnswerIsReadFromMemoryWithoutTheDisk() {
        WatchedDisk* watched = disk("memory");
        URLCache cache(watched, 1000);
        put(cache, "a.png", 600);
        QVERIFY(cache.inMemory(urlOf("a.png")));
        QCOMPARE(read(cache, "a.png"), QByteArray(600, 'a'));
        QCOMPARE(cache.metaData(urlOf("a.png")).attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 200);
        QCOMPARE(watched->reads, 0);
        QVERIFY(cache.cacheSize() >= 600); // kept on disk as well
    }

    // The memory tier holds its capacity in bytes, dropping the least recently used; what it
    // dropped, or never could hold, is still read from the disk (and kept in memory again).
    void theMemoryTierIsBoundedBySize() {
        WatchedDisk* watched = disk("eviction");
        URLCache cache(watched, 1000);
        put(cache, "a.png", 600);
        put(cache, "b.png", 600);
        QVERIFY(!cache.inMemory(urlOf("a.png")));
        QVERIFY(cache.inMemory(urlOf("b.png")));
        put(cache, "c.png", 1500);
        QVERIFY(!cache.inMemory(urlOf("c.png")));

        QCOMPARE(read(cache, "a.png"), QByteArray(600, 'a'));
        QCOMPARE(watched->reads, 1);
        QVERIFY(cache.inMemory(urlOf("a.png")));
        QVERIFY(!cache.inMemory(urlOf("b.png")));
        QCOMPARE(read(cache, "c.png"), QByteArray(1500, 'c'));
        QCOMPARE(watched->reads, 2);

        QVERIFY(cache.remove(urlOf("a.png")));
        QVERIFY(!cache.metaData(urlOf("a.png")).isValid());
        QVERIFY(read(cache, "a.png").isEmpty());
    }

    // An answer is kept only whole and within the limit: one that passes it as it arrives is
    // dropped at once (the cache holds nothing of it) and never stored; one announced larger
    // is not taken at all.
    void anAnswerPastTheLimitIsNeitherHeldNorStored_data() {
        QTest::addColumn<QList<qsizetype>>("pieces");
        QTest::addColumn<QByteArray>("announced");
        QTest::addColumn<bool>("stored");
        QTest::newRow("at the limit") << QList<qsizetype>{600, 400} << QByteArray("1000") << true;
        QTest::newRow("past it in pieces") << QList<qsizetype>{600, 600, 600} << QByteArray() << false;
        QTest::newRow("past it at once") << QList<qsizetype>{1001} << QByteArray() << false;
        QTest::newRow("announced past it") << QList<qsizetype>{} << QByteArray("1001") << false;
    }
    void anAnswerPastTheLimitIsNeitherHeldNorStored() {
        QFETCH(QList<qsizetype>, pieces);
        QFETCH(QByteArray, announced);
        QFETCH(bool, stored);
        URLCache cache(disk(QStringLiteral("limit-") + QTest::currentDataTag()), 1'000'000);
        cache.setMaxAnswerBytes(1000);
        QNetworkCacheMetaData meta;
        meta.setUrl(urlOf("big.png"));
        meta.setSaveToDisk(true);
        if (!announced.isEmpty()) meta.setRawHeaders({{"Content-Length", announced}});
        QIODevice* device = cache.prepare(meta);
        if (pieces.isEmpty()) {
            QVERIFY(!device);
            return;
        }
        QVERIFY(device);
        qsizetype written = 0;
        for (const qsizetype piece : pieces) {
            const qint64 taken = device->write(QByteArray(piece, 'b'));
            written += piece;
            QCOMPARE(taken, written <= 1000 ? piece : -1);
            QCOMPARE(device->size(), written <= 1000 ? written : 0);
        }
        cache.insert(device);
        QCOMPARE(cache.metaData(urlOf("big.png")).isValid(), stored);
        QCOMPARE(cache.inMemory(urlOf("big.png")), stored);
        QCOMPARE(read(cache, "big.png"), stored ? QByteArray(written, 'b') : QByteArray());
        if (!stored) QCOMPARE(cache.cacheSize(), 0);
    }
};

QTEST_GUILESS_MAIN(URLCacheTest)
#include "URLCacheTest.moc"
