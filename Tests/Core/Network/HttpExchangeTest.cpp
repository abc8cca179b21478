#include <QtTest>

#include <algorithm>
#include <optional>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

#include <qcoro/qcorotask.h>

#include "Core/Json.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/HostTurn.h"
#include "Harness/EventTimeout.h"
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

    // `declared`, when given, is the length its head gives; `operation` is the request's.
    EndlessReply(const QNetworkRequest& request, qint64 total, QObject* parent, std::optional<qint64> declared = {},
                 QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation, int status = 200)
        : QNetworkReply(parent), total_(total) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        if (declared) setHeader(QNetworkRequest::ContentLengthHeader, *declared);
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
    explicit EndlessManager(qint64 total = 64 * 1024 * 1024, std::optional<qint64> declared = {}, int status = 200)
        : total_(total), declared_(declared), status_(status) {}
    QPointer<EndlessReply> last;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override {
        last = new EndlessReply(request, total_, this, declared_, operation, status_);
        return last;
    }

private:
    qint64 total_;
    std::optional<qint64> declared_;
    int status_;
};

// A server on a thread of its own, so that it keeps sending while the client's thread is busy.
class ServerThread {
public:
    explicit ServerThread(std::function<void(Server&)> setUp) {
        thread_.start();
        anchor_.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor_,
            [this, &setUp] {
                server_ = std::make_unique<Server>();
                setUp(*server_);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            &anchor_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QUrl url(const QString& path) const { return server_->url(path); }

private:
    QThread thread_;
    QObject anchor_;
    std::unique_ptr<Server> server_;
};

// Qt's own stack, watched: each reply's largest unread answer, seen before the pipeline reads it.
// Once, after the first piece, the client's thread is busy for a moment, as on a loaded machine.
class WatchedManager : public QNetworkAccessManager {
public:
    qint64 mostBuffered = 0;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, body);
        const auto look = [this, reply] { mostBuffered = qMax(mostBuffered, reply->bytesAvailable()); };
        connect(reply, &QNetworkReply::readyRead, reply, [this, look] {
            look();
            if (std::exchange(busy_, false)) QThread::msleep(100);
        });
        connect(reply, &QNetworkReply::finished, reply, look);
        return reply;
    }

private:
    bool busy_ = true;
};

// Notes whether it was ended while one of its replies was still inside its `finished` signal,
// where Qt goes on using the reply, and the manager, after the signal returns.
class EndedManager : public QNetworkAccessManager {
public:
    explicit EndedManager(bool& endedInsideFinished) : endedInsideFinished_(endedInsideFinished) {}
    ~EndedManager() override { endedInsideFinished_ = finishing_ > 0; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* body) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, body);
        // Connected before the pipeline's own, so it marks the signal before the pipeline sees it;
        // the mark goes on the next turn, before anything the pipeline posts from that signal.
        connect(reply, &QNetworkReply::finished, this, [this] {
            ++finishing_;
            QMetaObject::invokeMethod(
                this, [this] { --finishing_; }, Qt::QueuedConnection);
        });
        return reply;
    }

private:
    bool& endedInsideFinished_;
    int finishing_ = 0;
};

// A caller that ends the manager as soon as it has the answer.
QCoro::Task<HttpExchange::Answer> sendThenEnd(QNetworkAccessManager* manager, QNetworkRequest request, qint64 limit,
                                              std::shared_ptr<Lifetime> lifetime) {
    auto sending = HttpExchange::send(*manager, std::move(request), "GET", {}, limit, std::move(lifetime));
    HttpExchange::Answer answer = co_await std::move(sending);
    delete manager;
    co_return answer;
}

QCoro::Task<> sendInto(QNetworkAccessManager& manager, QUrl url, int timeoutMs, std::shared_ptr<Lifetime> lifetime,
                       QList<HttpExchange::Answer>& answers) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    auto sending = HttpExchange::send(manager, request, "GET", {}, 1024, std::move(lifetime));
    answers.append(co_await std::move(sending));
}

QCoro::Task<> exchangeInto(QNetworkAccessManager& manager, QUrl url, bool viaGet,
                           QList<HttpExchange::Answer>& answers) {
    QNetworkRequest request(url);
    request.setTransferTimeout(60'000);
    auto sending =
        viaGet ? HttpExchange::get(manager, request, 1024) : HttpExchange::send(manager, request, "GET", {}, 1024);
    answers.append(co_await std::move(sending));
}

// What came of one exchange, and whether its time-out had passed when it ended.
struct Ended {
    HttpExchange::Answer answer;
    bool deadlinePassed = false;
};

QCoro::Task<> sendTimed(QNetworkAccessManager& manager, QUrl url, int timeoutMs, QList<Ended>& ends) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Made before the exchange makes its own of the same length, so it expires no later.
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    auto sending = HttpExchange::send(manager, request, "GET", {}, 1024);
    HttpExchange::Answer answer = co_await std::move(sending);
    ends.append({std::move(answer), deadline.hasExpired()});
}

// Sends one request and, the moment its exchange is over and its turn handed on, runs `then`.
QCoro::Task<> sendThenRun(QNetworkAccessManager& manager, QUrl url, std::function<void()> then) {
    {
        auto sending = HttpExchange::send(manager, QNetworkRequest(url), "GET", {}, 1024);
        co_await std::move(sending);
    }
    then();
}

// Tells how many wait for its end.
class CountedManager : public QNetworkAccessManager {
public:
    int endWatchers() const { return receivers(SIGNAL(destroyed(QObject*))); }
};

HttpExchange::Answer sendOne(QNetworkAccessManager& manager, const QUrl& url, bool viaGet, qint64 limit, int timeoutMs,
                             std::shared_ptr<Lifetime> lifetime = nullptr) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return QCoro::waitFor(viaGet ? HttpExchange::get(manager, request, limit)
                                 : HttpExchange::send(manager, request, "GET", {}, limit, std::move(lifetime)));
}

// What a row sends with: a server and a manager of its own, the exchanges it starts and the
// lists they fill. An exchange is a coroutine that lives on when its row fails a check and
// returns, so the row is taken apart only once every one of them has ended.
struct Row {
    Server server;
    QPointer<QNetworkAccessManager> manager = new QNetworkAccessManager;
    std::vector<QCoro::Task<>> exchanges;
    QList<HttpExchange::Answer> answers;
    QList<HttpExchange::Answer> held;
    QList<Ended> ends;
};

} // namespace

class HttpExchangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Row> row_;

    Row& newRow() {
        endRow();
        row_ = std::make_unique<Row>();
        return *row_;
    }
    // Its manager goes, which ends every exchange on it; the row goes once they all have.
    void endRow() {
        if (!row_) return;
        delete row_->manager;
        const bool ended = QTest::qWaitFor(
            [this] {
                return std::all_of(row_->exchanges.begin(), row_->exchanges.end(),
                                   [](const QCoro::Task<>& exchange) { return exchange.isReady(); });
            },
            30'000);
        // One still running would write into a freed row: it is left, not freed, and the row fails.
        if (!ended) {
            (void)row_.release();
            QFAIL("an exchange outlived its manager");
        }
        row_.reset();
    }

private slots:
    void cleanup() { endRow(); }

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

    // An answer Qt ends with no error but shorter than the length its head gave (its connection
    // closed with nothing left to read) is a dropped connection, be it one byte short; whole, or of
    // a body that does not come (a HEAD's, a 204's, a 304's), it is an answer.
    void anAnswerShorterThanItsLengthIsADroppedConnection_data() {
        constexpr qint64 piece = EndlessReply::piece;
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("declared"); // in bytes; two pieces come
        QTest::addColumn<bool>("arrived");
        QTest::newRow("cut short") << QByteArray("POST") << 200 << 3 * piece << false;
        QTest::newRow("one byte short") << QByteArray("POST") << 200 << 2 * piece + 1 << false;
        QTest::newRow("cut short, a GET") << QByteArray("GET") << 200 << 3 * piece << false;
        QTest::newRow("cut short, an error status") << QByteArray("POST") << 502 << 3 * piece << false;
        QTest::newRow("whole") << QByteArray("POST") << 200 << 2 * piece << true;
        QTest::newRow("a HEAD") << QByteArray("HEAD") << 200 << 3 * piece << true;
        QTest::newRow("no content") << QByteArray("POST") << 204 << 3 * piece << true;
        QTest::newRow("not modified") << QByteArray("GET") << 304 << 3 * piece << true;
    }
    void anAnswerShorterThanItsLengthIsADroppedConnection() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(qint64, declared);
        QFETCH(bool, arrived);
        EndlessManager manager(2 * EndlessReply::piece, declared, status);
        const QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:9/status")));
        const auto answer =
            QCoro::waitFor(method == "GET" ? HttpExchange::get(manager, request, 1024 * 1024)
                                           : HttpExchange::send(manager, request, method, {}, 1024 * 1024));
        QCOMPARE(answer.arrived(), arrived);
        if (arrived) QCOMPARE(answer.status, status);
        else QCOMPARE(answer.transportError, QNetworkReply::RemoteHostClosedError);
    }

    // An answer as large as its limit is kept whole, in no more room than the limit and the
    // parser's padding, however its pieces came.
    void aBodyAtTheLimitTakesNoMoreRoom() {
        constexpr qint64 limit = 40 * EndlessReply::piece;
        EndlessManager manager(limit);
        const auto answer = QCoro::waitFor(HttpExchange::send(
            manager, QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:9/status"))), "GET", {}, limit));
        QVERIFY(answer.arrived());
        QCOMPARE(answer.body.size(), limit);
        QVERIFY2(answer.body.capacity() <= limit + Json::parserPadding,
                 qPrintable(QString::number(answer.body.capacity())));
    }

    // On Qt's own stack, an endless chunked answer ends as too large once the limit is read, and
    // never more than a small read buffer waits unread in the reply, however busy the client is.
    // The time-out is far off, so that only the size can end it.
    void anEndlessAnswerEndsAtTheLimitHoldingLittle_data() {
        QTest::addColumn<bool>("viaGet");
        QTest::newRow("sent with a body device") << false;
        QTest::newRow("a plain get") << true;
    }
    void anEndlessAnswerEndsAtTheLimitHoldingLittle() {
        QFETCH(bool, viaGet);
        ServerThread server([](Server& s) {
            s.route("GET", "/endless", [](const Server::Request&) {
                Server::Reply reply;
                reply.endlessChunks = true;
                return reply;
            });
        });
        WatchedManager manager;
        constexpr qint64 limit = 4 * 1024 * 1024;
        const auto answer = sendOne(manager, server.url(QStringLiteral("/endless")), viaGet, limit, 60'000);
        QVERIFY(answer.tooLarge);
        QVERIFY2(manager.mostBuffered <= 64 * 1024, qPrintable(QString::number(manager.mostBuffered)));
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
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Test::eventTimeoutMs);
        QCOMPARE(server.requestsTo(QStringLiteral("/ending")).size(), 8);

        const auto answer = sendOne(manager, server.url(QStringLiteral("/ok")), false, 1024, 60'000);
        QCOMPARE(answer.transportErrorText, QString());
        QCOMPARE(answer.status, 200);
    }

    // The caller resumes only once Qt is done with the reply, whichever way the exchange ended,
    // so it may end the manager at once: never inside Qt's own call (abort() among them).
    void aCallerMayEndItsManagerOnEveryEnd_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("an answer") << "answer";
        QTest::newRow("a time-out") << "time-out";
        QTest::newRow("the size limit") << "size";
        QTest::newRow("its flow closing") << "cancel";
        QTest::newRow("a refused connection") << "error";
    }
    void aCallerMayEndItsManagerOnEveryEnd() {
        QFETCH(QString, ending);
        Server server;
        auto flow = std::make_shared<Lifetime>();
        server.route("GET", "/end", [&](const Server::Request&) {
            Server::Reply reply(200, QByteArray(100'000, ' '));
            if (ending == "time-out") reply.delayMs = 600'000;
            if (ending == "size") reply.endlessChunks = true;
            if (ending == "cancel") {
                reply.delayMs = 600'000;
                QMetaObject::invokeMethod(
                    &server, [flow] { flow->end(); }, Qt::QueuedConnection);
            }
            return reply;
        });
        QUrl url = server.url(QStringLiteral("/end"));
        if (ending == "error") url.setPort(Server::closedPort());
        QNetworkRequest request(url);
        request.setTransferTimeout(ending == "time-out" ? 200 : 30'000);
        bool endedInsideFinished = false;
        const auto answer = QCoro::waitFor(sendThenEnd(new EndedManager(endedInsideFinished), request,
                                                       ending == "size" ? 64 * 1024 : 1024 * 1024, flow));
        QVERIFY(!endedInsideFinished);
        if (ending == "answer") QCOMPARE(answer.status, 200);
        if (ending == "time-out") QCOMPARE(answer.transportError, QNetworkReply::TimeoutError);
        if (ending == "size") QVERIFY(answer.tooLarge);
        if (ending == "cancel") QCOMPARE(answer.transportError, QNetworkReply::OperationCanceledError);
        if (ending == "error") QCOMPARE(answer.transportError, QNetworkReply::ConnectionRefusedError);
        QCoreApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Test::eventTimeoutMs);
    }

    // Eight requests to one host at once, all ending together: the six Qt sends end and close
    // their connections, and the two beyond them, which waited in the kit, never leave the app,
    // however the burst ends. Whether Qt would have sent them is a race, so the burst is run a
    // few times over. Timing out, they end together only when they were made together: one made
    // the least time a request needs after the first still has that time when the first's turn
    // frees, and is rightly sent. A busy machine may stall the burst that long; such a round
    // shows nothing, and another is run in its stead.
    void aBurstPastSixToAHostSendsNoMoreAfterItEnds_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("all timing out") << "time-out";
        QTest::newRow("their flow closing") << "cancel";
    }
    void aBurstPastSixToAHostSendsNoMoreAfterItEnds() {
        QFETCH(QString, ending);
        Server server;
        server.route("GET", "/slow", [](const Server::Request&) {
            Server::Reply reply(200, "{}");
            reply.delayMs = 600'000;
            return reply;
        });
        server.route("GET", "/ok", [](const Server::Request&) { return Server::Reply::json("{}"); });
        QNetworkAccessManager manager;
        const int rounds = 8;
        int counted = 0; // rounds whose burst was made at once
        bool lastAtOnce = true;
        for (int round = 0; round < 4 * rounds && counted < rounds; ++round) {
            server.clearRequests();
            auto flow = std::make_shared<Lifetime>();
            QList<HttpExchange::Answer> answers;
            std::vector<QCoro::Task<>> burst;
            QElapsedTimer making;
            making.start();
            for (int i = 0; i < 8; ++i)
                burst.push_back(sendInto(manager, server.url(QStringLiteral("/slow")),
                                         ending == "time-out" ? 400 : 60'000, flow, answers));
            const bool atOnce = ending != "time-out" || making.elapsed() < HostTurn::minimumLeftMs;
            lastAtOnce = atOnce;
            if (ending == "cancel") {
                QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(QStringLiteral("/slow")).size(), 6, Test::eventTimeoutMs);
                flow->end();
            }
            QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 8, Test::eventTimeoutMs);
            for (const auto& answer : answers)
                QCOMPARE(answer.transportError,
                         ending == "time-out" ? QNetworkReply::TimeoutError : QNetworkReply::OperationCanceledError);
            QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Test::eventTimeoutMs);
            if (!atOnce) continue;
            ++counted;
            QVERIFY2(server.requestsTo(QStringLiteral("/slow")).size() <= 6, qPrintable(QString::number(round)));
        }
        const auto after = sendOne(manager, server.url(QStringLiteral("/ok")), false, 1024, 60'000);
        QCOMPARE(after.status, 200);
        QVERIFY(!lastAtOnce || server.requestsTo(QStringLiteral("/slow")).size() <= 6);
        if (counted < rounds) QSKIP("the machine never made a burst at once");
    }

    // Twenty requests to one silent host at once, round after round: the six Qt sends end as
    // their time runs out, never before it, and the others, which waited in the kit, are never
    // sent, be their time the same as the six's (an early time-out would hand them a turn with
    // a moment left) or a little longer (a turn with a moment left is not taken). Each ends, as
    // timed out, only once its time is up. Timers ring early only now and then, so the burst is
    // run many times over.
    void aBurstTimingOutSendsNoneAsItsTimeEnds_data() {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<int>("waitingMs");
        QTest::newRow("one time-out for all") << 12 << 230 << 230;
        QTest::newRow("those waiting with a moment more") << 4 << 230 << 300;
    }
    void aBurstTimingOutSendsNoneAsItsTimeEnds() {
        QFETCH(int, rounds);
        QFETCH(int, heldMs);
        QFETCH(int, waitingMs);
        // A waiting request can take a turn only with the least time left the kit sends with: its
        // burst is made at once, or the held ones' time-out leaves it more than that. A round
        // whose burst took longer to make (a loaded machine) shows nothing and is run again.
        const qint64 spreadAllowedMs = HostTurn::minimumLeftMs - (waitingMs - heldMs);
        int counted = 0;
        for (int round = 0; round < 4 * rounds && counted < rounds; ++round) {
            Row& row = newRow();
            row.server.route("GET", "/silent", [](const Server::Request&) {
                Server::Reply reply(200, "{}");
                reply.delayMs = 600'000;
                return reply;
            });
            QElapsedTimer making;
            making.start();
            for (int i = 0; i < 20; ++i)
                row.exchanges.push_back(sendTimed(*row.manager, row.server.url(QStringLiteral("/silent")),
                                                  i < 6 ? heldMs : waitingMs, row.ends));
            const bool atOnce = making.elapsed() < spreadAllowedMs;
            QTRY_COMPARE_WITH_TIMEOUT(row.ends.size(), 20, 30'000);
            for (const Ended& end : row.ends) {
                QCOMPARE(end.answer.transportError, QNetworkReply::TimeoutError);
                QVERIFY2(end.deadlinePassed, qPrintable(QStringLiteral("round %1").arg(round)));
            }
            QTRY_COMPARE_WITH_TIMEOUT(row.server.openConnections(), 0, Test::eventTimeoutMs);
            if (!atOnce) continue;
            ++counted;
            const qsizetype sent = row.server.requestsTo(QStringLiteral("/silent")).size();
            QVERIFY2(sent <= 6, qPrintable(QStringLiteral("round %1: %2 sent").arg(round).arg(sent)));
        }
        if (counted < rounds) QSKIP("the machine never made a burst at once");
    }

    // A manager deleted mid-exchange takes its replies, which never finish: every exchange on
    // it ends (none waits for ever, nor touches the deleted reply), whether it was sent or
    // waited for its turn, and nothing more reaches the server.
    void everyExchangeEndsWithItsManager_data() {
        QTest::addColumn<bool>("viaGet");
        QTest::addColumn<int>("count");
        QTest::newRow("sent") << false << 1;
        QTest::newRow("sent, read only") << true << 1;
        QTest::newRow("sent and waiting for a turn") << false << 8;
    }
    void everyExchangeEndsWithItsManager() {
        QFETCH(bool, viaGet);
        QFETCH(int, count);
        Server server;
        server.route("GET", "/slow", [](const Server::Request&) {
            Server::Reply reply(200, "{}");
            reply.delayMs = 600'000;
            return reply;
        });
        auto* manager = new QNetworkAccessManager;
        QList<HttpExchange::Answer> answers;
        std::vector<QCoro::Task<>> exchanges;
        for (int i = 0; i < count; ++i)
            exchanges.push_back(exchangeInto(*manager, server.url(QStringLiteral("/slow")), viaGet, answers));
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(QStringLiteral("/slow")).size(), qMin(count, 6),
                                  Test::eventTimeoutMs);
        delete manager;
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), count, Test::eventTimeoutMs);
        for (const auto& answer : answers) QCOMPARE(answer.transportError, QNetworkReply::OperationCanceledError);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, Test::eventTimeoutMs);
        QCOMPARE(server.requestsTo(QStringLiteral("/slow")).size(), qMin(count, 6));
    }

    // A request whose flow or manager ends as its turn comes, before it is on its way, is not
    // sent (nor sent through a deleted manager).
    void aRequestEndedAsItsTurnComesIsNotSent_data() {
        QTest::addColumn<bool>("managerEnds");
        QTest::newRow("its flow ends") << false;
        QTest::newRow("its manager ends") << true;
    }
    void aRequestEndedAsItsTurnComesIsNotSent() {
        QFETCH(bool, managerEnds);
        Row& row = newRow();
        row.server.route("GET", "/ok", [](const Server::Request&) { return Server::Reply::json("{}"); });
        row.server.route("GET", "/slow", [](const Server::Request&) {
            Server::Reply reply(200, "{}");
            reply.delayMs = 600'000;
            return reply;
        });
        row.server.route("GET", "/waiting", [](const Server::Request&) { return Server::Reply::json("{}"); });
        auto holders = std::make_shared<Lifetime>();
        auto flow = std::make_shared<Lifetime>();
        row.exchanges.push_back(
            sendThenRun(*row.manager, row.server.url(QStringLiteral("/ok")), [&row, managerEnds, flow] {
                if (managerEnds) delete row.manager;
                else flow->end();
            }));
        for (int i = 0; i < 5; ++i)
            row.exchanges.push_back(
                sendInto(*row.manager, row.server.url(QStringLiteral("/slow")), 60'000, holders, row.held));
        row.exchanges.push_back(
            sendInto(*row.manager, row.server.url(QStringLiteral("/waiting")), 60'000, flow, row.answers));
        QTRY_COMPARE_WITH_TIMEOUT(row.answers.size(), 1, Test::eventTimeoutMs);
        QCOMPARE(row.answers.first().transportError, QNetworkReply::OperationCanceledError);
        QCOMPARE(row.server.requestsTo(QStringLiteral("/waiting")).size(), 0);
        holders->end();
        QTRY_COMPARE_WITH_TIMEOUT(row.held.size(), 5, Test::eventTimeoutMs);
        // Only the answered one's connection may stay, kept for the next request.
        QTRY_VERIFY_WITH_TIMEOUT(row.server.openConnections() <= 1, Test::eventTimeoutMs);
    }

    // A long-lived manager gathers nothing from the requests it sent, one after another.
    void aManagerGathersNothingPerRequest() {
        Server server;
        server.route("GET", "/ok", [](const Server::Request&) { return Server::Reply::json("{}"); });
        CountedManager manager;
        const int before = manager.endWatchers();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(sendOne(manager, server.url(QStringLiteral("/ok")), i % 2 == 0, 1024, 60'000).status, 200);
        QVERIFY2(manager.endWatchers() <= before + 1, qPrintable(QString::number(manager.endWatchers())));
    }
};

QTEST_GUILESS_MAIN(HttpExchangeTest)
#include "HttpExchangeTest.moc"
