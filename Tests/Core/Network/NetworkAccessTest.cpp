/*
 * Tests the per-thread network manager. One test sends requests through it to local test servers
 * and checks what those servers received. The other compares the managers fetched on two threads
 * and watches the worker thread's manager after that thread ends.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <qcoro/qcorotask.h>

#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Core;
using Server = QM::Test::TestServer;

class NetworkAccessTest : public QObject {
    Q_OBJECT
private slots:
    // Every client of a thread sends through one manager, yet nothing one answer leaves behind
    // reaches the next request: no cookie goes back, a cacheable answer is asked for again, and
    // the manager itself follows no redirect.
    void keepsNothingBetweenRequests() {
        Server server;
        Server elsewhere;
        // This answer sets a cookie and allows public caching for an hour, so a manager that kept
        // either would send a Cookie header or answer the second request itself.
        server.route("GET", "/session", [](const Server::Request&) {
            Server::Reply reply = Server::Reply::json("{}");
            reply.headers = {{"Set-Cookie", "session=secret; Path=/"}, {"Cache-Control", "public, max-age=3600"}};
            return reply;
        });
        server.route("GET", "/moved", [&elsewhere](const Server::Request&) {
            Server::Reply reply(302);
            reply.headers = {{"Location", elsewhere.url(QStringLiteral("/x")).toEncoded()}};
            return reply;
        });
        QNetworkAccessManager& manager = NetworkAccess::forThisThread();
        for (int i = 0; i < 2; ++i) {
            const auto answer = QCoro::waitFor(
                HttpExchange::get(manager, QNetworkRequest(server.url(QStringLiteral("/session"))), 1024));
            QCOMPARE(answer.status, 200);
        }
        // Two hits on the server mean the cached answer was not reused, and an empty Cookie header
        // on the second hit means the cookie was not stored.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().last().header("Cookie"), QString());

        // The manager is called directly, bypassing HttpExchange, so the 302 reflects the
        // manager's own redirect policy.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(server.url(QStringLiteral("/moved")))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), Test::eventTimeoutMs);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        // The second server stays untouched only if the Location header was not followed.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // One manager per thread, gone with its thread.
    void onePerThread() {
        QNetworkAccessManager* mine = &NetworkAccess::forThisThread();
        QCOMPARE(&NetworkAccess::forThisThread(), mine);
        QNetworkAccessManager* other = nullptr;
        // QPointer clears itself when its object is destroyed, so an empty pointer after wait
        // shows the worker's manager was deleted with its thread.
        QPointer<QNetworkAccessManager> watched;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            other = &NetworkAccess::forThisThread();
            watched = other;
        }));
        thread->start();
        QVERIFY(thread->wait(Test::eventTimeoutMs));
        QVERIFY(other && other != mine);
        QVERIFY(!watched);
    }
};

QTEST_GUILESS_MAIN(NetworkAccessTest)
#include "NetworkAccessTest.moc"
