#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcorotask.h>

#include "Core/Network/HttpExchange.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Core;
using Server = QM::Test::TestServer;

namespace {

// A body that keeps coming in pieces with no length and no progress report, as Qt gives an
// endless chunked answer; it counts what was taken from it and ends after `total` bytes.
class EndlessReply : public QNetworkReply {
public:
    static constexpr qint64 piece = 16 * 1024;

    EndlessReply(const QNetworkRequest& request, qint64 total, QObject* parent) : QNetworkReply(parent), total_(total) {
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit metaDataChanged();
                arrive();
            },
            Qt::QueuedConnection);
    }

    qint64 taken = 0;
    void abort() override {
        if (isFinished()) return;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        finish();
    }
    qint64 bytesAvailable() const override { return pending_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, pending_);
        std::memset(data, 'x', size_t(count));
        pending_ -= count;
        taken += count;
        return count;
    }

private:
    void arrive() {
        if (isFinished()) return;
        if (sent_ >= total_) return finish();
        pending_ += piece;
        sent_ += piece;
        emit readyRead();
        QMetaObject::invokeMethod(
            this, [this] { arrive(); }, Qt::QueuedConnection);
    }
    void finish() {
        setFinished(true);
        emit finished();
    }

    qint64 total_;
    qint64 sent_ = 0;
    qint64 pending_ = 0;
};

class EndlessManager : public QNetworkAccessManager {
public:
    QPointer<EndlessReply> last;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        last = new EndlessReply(request, 64 * 1024 * 1024, this);
        return last;
    }
};

HttpExchange::Answer sendOne(QNetworkAccessManager& manager, const QUrl& url, bool viaGet, qint64 limit, int timeoutMs,
                             std::shared_ptr<Lifetime> lifetime = nullptr) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return QCoro::waitFor(viaGet ? HttpExchange::get(manager, request, limit)
                                 : HttpExchange::send(manager, request, "GET", {}, limit, std::move(lifetime)));
}

} // namespace

class HttpExchangeTest : public QObject {
    Q_OBJECT
private slots:
    // The size limit holds whether or not Qt reports progress: no more than the limit and
    // one piece is ever taken from the reply.
    void aBodyWithoutProgressIsCutAtTheLimit() {
        EndlessManager manager;
        constexpr qint64 limit = 1024 * 1024;
        const auto answer = QCoro::waitFor(HttpExchange::send(
            manager, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/status"))), "GET", {}, limit));
        QVERIFY(answer.tooLarge);
        QVERIFY(answer.body.isEmpty());
        QVERIFY(manager.last);
        QVERIFY2(manager.last->taken <= limit + EndlessReply::piece, qPrintable(QString::number(manager.last->taken)));
    }

    // A request that ends early, by its time-out, its size or its flow, closes its connection:
    // after more of them than Qt keeps connections to a host, the next request still reaches the
    // server and is answered, and no connection of the ended ones stays open.
    void endedRequestsCloseTheirConnections_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("time-out, the answer trickling") << "time-out";
        QTest::newRow("size, the answer endless") << "size";
        QTest::newRow("its flow closing") << "cancel";
    }
    void endedRequestsCloseTheirConnections() {
        QFETCH(QString, ending);
        Server server;
        std::shared_ptr<Lifetime> flow;
        server.route("GET", "/ending", [&](const Server::Request&) {
            Server::Reply reply(200, QByteArray(100'000, ' '));
            if (ending == "time-out") reply.trickleMs = 50;
            if (ending == "size") reply.endlessChunks = true;
            if (ending == "cancel") {
                reply.delayMs = 600'000;
                QMetaObject::invokeMethod(
                    &server, [&flow] { flow->end(); }, Qt::QueuedConnection);
            }
            return reply;
        });
        server.route("GET", "/ok", [](const Server::Request&) { return Server::Reply::json("{}"); });
        QNetworkAccessManager manager;
        for (int i = 0; i < 8; ++i) {
            flow = std::make_shared<Lifetime>();
            const auto answer =
                sendOne(manager, server.url(QStringLiteral("/ending")), false,
                        ending == "size" ? 64 * 1024 : 1024 * 1024, ending == "time-out" ? 300 : 30'000, flow);
            QVERIFY(!answer.arrived());
            if (ending == "time-out") QCOMPARE(answer.transportError, QNetworkReply::TimeoutError);
            if (ending == "size") QVERIFY(answer.tooLarge);
            if (ending == "cancel") QCOMPARE(answer.transportError, QNetworkReply::OperationCanceledError);
        }
        QTRY_COMPARE(server.openConnections(), 0);
        QCOMPARE(server.requestsTo(QStringLiteral("/ending")).size(), 8);

        const auto answer = sendOne(manager, server.url(QStringLiteral("/ok")), false, 1024, 10'000);
        QCOMPARE(answer.transportErrorText, QString());
        QCOMPARE(answer.status, 200);
    }
};

QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "HttpExchangeTest.moc"
