#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <qcoro/qcorotask.h>

#include "Core/Network/HttpExchange.h"
#include "SupportContent/URLCache.h"

using namespace QM::SupportContent;
using QM::Core::HttpExchange;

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

QByteArray stored(URLCache& cache, const QUrl& url) {
    const std::unique_ptr<QIODevice> device(cache.data(url));
    return device ? device->readAll() : QByteArray();
}

// A server on 127.0.0.1 whose answers the test writes piece by piece, so that loads of one URL
// interleave as the test says.
class HeldServer : public QObject {
public:
    HeldServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    QByteArray& heads = heads_[socket];
                    heads += socket->readAll();
                    for (qsizetype end = heads.indexOf("\r\n\r\n"); end >= 0; end = heads.indexOf("\r\n\r\n")) {
                        heads.remove(0, end + 4);
                        requests.append(socket);
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/articles/a.md").arg(server_.serverPort())); }

    // The connection of each request, in the order they came (a GET has no body).
    QList<QPointer<QTcpSocket>> requests;

private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> heads_;
};

// One answer as the server writes it: sized, or chunked.
struct Answer {
    QTcpSocket* socket;
    bool chunked;
    QByteArray body;
    qsizetype sent = 0;

    void head() const {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/markdown\r\n" +
                      (chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                               : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
                      "\r\n");
    }
    void piece(const QByteArray& bytes) const {
        socket->write(chunked ? QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n" : bytes);
        socket->flush();
    }
    void next(qsizetype size) {
        piece(body.mid(sent, size));
        sent += size;
    }
    void rest() {
        next(body.size() - sent);
        if (chunked) socket->write("0\r\n\r\n");
        socket->flush();
    }
};

// A load of the kit's pipeline, as the support content makes it, watched to its end.
struct Load {
    bool done = false;
    HttpExchange::Answer answer;
};

QCoro::Task<> load(QNetworkAccessManager& manager, QUrl url, int timeoutMs, qint64 limit, std::shared_ptr<Load> into) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    auto getting = HttpExchange::get(manager, request, limit);
    into->answer = co_await std::move(getting);
    into->done = true;
}

std::shared_ptr<Load> start(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs, qint64 limit) {
    auto into = std::make_shared<Load>();
    load(manager, url, timeoutMs, limit, into);
    return into;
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

    // However far it goes, an arriving answer holds little in memory (the pipeline holds the same
    // bytes as they arrive): an answer near the limit costs that limit once, not twice.
    void anArrivingAnswerHoldsLittleInMemory_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("small") << qint64(1000) << true;
        QTest::newRow("past the memory's share") << qint64(3 * URLCache::arrivingBytesInMemory + 5) << true;
        QTest::newRow("at the limit") << qint64(6 * URLCache::arrivingBytesInMemory) << true;
        QTest::newRow("past the limit") << qint64(7 * URLCache::arrivingBytesInMemory) << false;
    }
    void anArrivingAnswerHoldsLittleInMemory() {
        QFETCH(qint64, size);
        QFETCH(bool, stored);
        URLCache cache(disk(QStringLiteral("arriving-") + QTest::currentDataTag()),
                       64 * URLCache::arrivingBytesInMemory);
        cache.setMaxAnswerBytes(6 * URLCache::arrivingBytesInMemory);
        QNetworkCacheMetaData meta;
        meta.setUrl(urlOf("long.md"));
        meta.setSaveToDisk(true);
        QIODevice* device = cache.prepare(meta);
        QVERIFY(device);
        QByteArray whole;
        for (qint64 written = 0, i = 0; written < size; ++i) {
            const QByteArray piece(qMin<qint64>(64 * 1024 + i, size - written), char('a' + i % 26));
            device->write(piece);
            whole += piece;
            written += piece.size();
            QVERIFY2(cache.bytesArrivingInMemory() <= URLCache::arrivingBytesInMemory,
                     qPrintable(QString::number(cache.bytesArrivingInMemory())));
        }
        cache.insert(device);
        QCOMPARE(cache.answersArriving(), 0);
        QCOMPARE(read(cache, "long.md"), stored ? whole : QByteArray());
    }

    // Two loads of one URL, the second begun while the first still arrives, each write an answer of
    // their own: the one that fails (cut off, past the limit, timed out) never frees or drops the
    // other's, the whole one is stored, and nothing is left once both are over.
    void overlappingLoadsOfOneURLKeepEachTheirAnswer_data() {
        QTest::addColumn<bool>("firstChunked");
        QTest::addColumn<bool>("secondChunked");
        QTest::addColumn<QString>("ending"); // how the failing load ends: cut, past the limit, timed out; none
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("chunked, the second cut off") << true << true << "cut" << false;
        QTest::newRow("sized, the second cut off") << false << false << "cut" << false;
        QTest::newRow("sized and chunked, the chunked one cut off") << false << true << "cut" << false;
        QTest::newRow("chunked, the second past the limit") << true << true << "past the limit" << false;
        QTest::newRow("chunked, the second timed out") << true << true << "timed out" << false;
        QTest::newRow("chunked, the first cut off") << true << true << "cut" << true;
        QTest::newRow("sized, the first cut off") << false << false << "cut" << true;
        QTest::newRow("chunked, both whole") << true << true << "none" << false;
        QTest::newRow("sized, both whole") << false << false << "none" << false;
    }
    void overlappingLoadsOfOneURLKeepEachTheirAnswer() {
        QFETCH(bool, firstChunked);
        QFETCH(bool, secondChunked);
        QFETCH(QString, ending);
        QFETCH(bool, firstFails);
        // Past Qt's own buffer for small sized answers, so a sized answer is written as it arrives too.
        constexpr qsizetype size = 200 * 1024;
        constexpr qint64 limit = 512 * 1024;
        HeldServer server;
        QNetworkAccessManager manager;
        auto* cache = new URLCache(dir_.filePath(QStringLiteral("overlap-") + QTest::currentDataTag()));
        cache->setMaxAnswerBytes(limit);
        manager.setCache(cache);

        Answer answers[2] = {{nullptr, firstChunked, QByteArray(size, 'a')},
                             {nullptr, secondChunked, QByteArray(size, 'b')}};
        const bool timesOut = ending == QLatin1String("timed out");
        std::shared_ptr<Load> loads[2];
        for (int i = 0; i < 2; ++i) {
            const bool failing = ending != QLatin1String("none") && (i == 0) == firstFails;
            loads[i] = start(manager, server.url(), failing && timesOut ? 4000 : 60'000, limit);
            QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), i + 1, 30'000);
            answers[i].socket = server.requests.at(i);
            answers[i].head();
            answers[i].next(50);
            // Qt has prepared the load's answer and writes into it.
            QTRY_COMPARE_WITH_TIMEOUT(cache->answersArriving(), qsizetype(i + 1), 30'000);
        }

        // One load ends first (failing, or whole when none fails); the other goes on after it.
        const int goesOn = ending == QLatin1String("none") || firstFails ? 1 : 0;
        const int endsFirst = 1 - goesOn;
        if (ending == QLatin1String("cut")) {
            answers[endsFirst].socket->abort();
        } else if (ending == QLatin1String("past the limit")) {
            for (qint64 sent = 0; sent <= limit; sent += 64 * 1024)
                answers[endsFirst].piece(QByteArray(64 * 1024, 'x'));
        } else if (ending == QLatin1String("none")) {
            answers[endsFirst].rest();
        }
        QTRY_VERIFY_WITH_TIMEOUT(loads[endsFirst]->done, 30'000);
        QCOMPARE(loads[endsFirst]->answer.arrived(), ending == QLatin1String("none"));
        if (timesOut) QCOMPARE(loads[endsFirst]->answer.transportError, QNetworkReply::TimeoutError);

        // The other load goes on writing its answer, and ends whole.
        answers[goesOn].next(1000);
        answers[goesOn].rest();
        QTRY_VERIFY_WITH_TIMEOUT(loads[goesOn]->done, 30'000);
        QVERIFY(loads[goesOn]->answer.arrived());
        QCOMPARE(loads[goesOn]->answer.body, answers[goesOn].body);
        QCOMPARE(stored(*cache, server.url()), answers[goesOn].body);
        // Each answer is let go with its load.
        QTRY_COMPARE_WITH_TIMEOUT(cache->answersArriving(), qsizetype(0), 30'000);
        QCOMPARE(cache->bytesArrivingInMemory(), 0);
    }

    // A load that fails mid-answer drops nothing stored: the answer an earlier load stored stays.
    void aLoadThatFailsKeepsTheAnswerStoredBefore_data() {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("pastTheLimit");
        QTest::newRow("chunked, cut off") << true << false;
        QTest::newRow("sized, cut off") << false << false;
        QTest::newRow("chunked, past the limit") << true << true;
    }
    void aLoadThatFailsKeepsTheAnswerStoredBefore() {
        QFETCH(bool, chunked);
        QFETCH(bool, pastTheLimit);
        constexpr qint64 limit = 512 * 1024;
        HeldServer server;
        QNetworkAccessManager manager;
        auto* cache = new URLCache(dir_.filePath(QStringLiteral("kept-") + QTest::currentDataTag()));
        cache->setMaxAnswerBytes(limit);
        manager.setCache(cache);

        const auto earlier = start(manager, server.url(), 60'000, limit);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 30'000);
        Answer kept{server.requests.at(0), chunked, QByteArray(200 * 1024, 'k')};
        kept.head();
        kept.rest();
        QTRY_VERIFY_WITH_TIMEOUT(earlier->done, 30'000);
        QCOMPARE(stored(*cache, server.url()), kept.body);

        // Qt sends the next load to the network: the stored answer has no freshness of its own.
        const auto later = start(manager, server.url(), 60'000, limit);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, 30'000);
        QTcpSocket* socket = server.requests.at(1);
        Answer failing{socket, chunked, QByteArray(200 * 1024, 'f')};
        failing.head();
        failing.next(50);
        QTRY_COMPARE_WITH_TIMEOUT(cache->answersArriving(), qsizetype(1), 30'000);
        if (pastTheLimit) {
            for (qint64 sent = 0; sent <= limit; sent += 64 * 1024) failing.piece(QByteArray(64 * 1024, 'x'));
        } else {
            // Cut once Qt has taken what came: a cut that comes with the answer's last bytes, Qt
            // ends as a whole answer over plain HTTP when it finds nothing left to read.
            QTRY_VERIFY_WITH_TIMEOUT(cache->bytesArrivingInMemory() >= 50, 30'000);
            socket->abort();
        }
        QTRY_VERIFY_WITH_TIMEOUT(later->done, 30'000);
        QVERIFY(!later->answer.arrived());
        QTRY_COMPARE_WITH_TIMEOUT(cache->answersArriving(), qsizetype(0), 30'000);
        QCOMPARE(stored(*cache, server.url()), kept.body);
    }

    // A cache replaced while a load still writes into it lets that load go on: Qt is told to stop
    // writing before the answer is freed, and the load ends whole.
    void aCacheReplacedMidLoadFreesNothingQtWrites() {
        HeldServer server;
        QNetworkAccessManager manager;
        auto* first = new URLCache(dir_.filePath(QStringLiteral("replaced-first")));
        manager.setCache(first);
        const auto loading = start(manager, server.url(), 60'000, 1024 * 1024);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 30'000);
        Answer answer{server.requests.at(0), true, QByteArray(200 * 1024, 'a')};
        answer.head();
        answer.next(50);
        QTRY_COMPARE_WITH_TIMEOUT(first->answersArriving(), qsizetype(1), 30'000);

        auto* second = new URLCache(dir_.filePath(QStringLiteral("replaced-second")));
        manager.setCache(second); // deletes the first
        answer.next(1000);
        answer.rest();
        QTRY_VERIFY_WITH_TIMEOUT(loading->done, 30'000);
        QVERIFY(loading->answer.arrived());
        QCOMPARE(loading->answer.body, answer.body);
        QCOMPARE(second->answersArriving(), 0);
    }
};

QTEST_GUILESS_MAIN(URLCacheTest)
#include "URLCacheTest.moc"
