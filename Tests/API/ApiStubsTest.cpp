/*
 * Tests a client whose response provider answers some routes from canned stub sets, checking that
 * it never sends those routes to a local test server. Before each test, init starts a fresh server
 * and points the API base URL at it. It also routes every method and path to a transaction
 * envelope, so any request that leaks to the network succeeds and shows up only in
 * server->requests(). makeClient builds a staging prerelease client around the scripted login, and
 * call waits on one typed request. The tests tell a stubbed answer from a network one by counting
 * server requests and each Stub's recorded requests.
 */
#include <QElapsedTimer>
#include <QTest>

#include "API/QuillmarkAPI.h"
#include "API/Stubbing/Stubber.h"
#include "ApiFixtures.h"
#include "Core/Setting.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::API;
using Server = QM::Test::TestServer;
using namespace std::chrono_literals;

namespace {

// Transaction id for every resource built here; stubbed answers do not echo it, so results are
// compared with the created transaction's uuid instead.
const QUuid someUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

// Builds a set from an explicit route-to-stub map, for sets that the canned factories do not
// offer.
Stubs setOf(std::map<ResourceID, std::shared_ptr<Stub>> stubs) { return StubsAccess::make(std::move(stubs)); }

// A stub with no stub-level delay (std::nullopt); a payload may still carry its own delay, which a
// later test shows takes precedence.
std::shared_ptr<Stub> instant(QList<Stub::Payload> payloads) {
    return std::make_shared<Stub>(std::move(payloads), std::nullopt);
}

} // namespace

class ApiStubsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Server> server;
    // Reset in init for each test; its provider is handed to every client built by makeClient.
    ApiFixtures::ScriptedLogin login;

    // With a token, the client starts already holding it as its bearer token, as the "Bearer t"
    // header recorded by a stub shows.
    std::shared_ptr<QuillmarkAPI> makeClient(ResponseProvider provider, std::optional<QString> token = std::nullopt) {
        return QuillmarkAPI::make(QStringLiteral("key"), Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                                  std::move(provider), false, std::move(token), login.provider());
    }

    template <class T>
    Result<T, APIError> call(const std::shared_ptr<QuillmarkAPI>& api, Resource resource) {
        // Blocks until the asynchronous request finishes, so callers get the result in sequence.
        return ApiFixtures::wait(api->request<T>(std::move(resource)));
    }

private slots:
    // QTest runs init before every test function, so each test starts with zero server requests
    // and a fresh login script.
    void init() {
        // The previous server is released only when the new one is assigned.
        server = std::make_unique<Server>();
        login = {};
        // All client requests resolve under /ttp/v3 on the local server.
        Setting::setOverride(QStringLiteral("api_base_url"), server->url(QStringLiteral("/ttp/v3")).toString());
        // Clears a time-out a previous test may have set to 100 ms, which would otherwise time out
        // requests here.
        Setting::setOverride(QStringLiteral("api_timeout_ms"), std::nullopt);
        // Wildcard route: any method on any path under /ttp/v3 gets a transaction envelope. An
        // unstubbed request therefore succeeds, and the server's request log is the only sign it
        // went out.
        server->route("*", "/ttp/v3/*", [](const Server::Request&) {
            return Server::Reply::json(ApiFixtures::envelope(ApiFixtures::transaction()));
        });
    }

    // Every stubbed route answers from the set, a second late, and nothing reaches the network.
    void successesAnswerEveryStubbedRoute() {
        // The successes set answers every stubbed route, after a one-second delay.
        auto api = makeClient(ResponseProvider::stubs(Stubs::successes()));
        QElapsedTimer clock;
        clock.start();
        auto loginTask = api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay);
        auto loginResult = ApiFixtures::wait(std::move(loginTask));
        // About one second for the stub delay; 900 ms leaves slack for timer granularity.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(loginResult.isSuccess());
        // The client adopts the access token carried by the stubbed login answer.
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("accessToken"))));
        const auto* success = loginResult.value().status.success();
        QVERIFY(success && success->status.enabled());
        // The canned login settings hold exactly three tip percentages.
        QCOMPARE(success->settings->tipSettings.tipPercentages.size(), 3);

        // Started together, so the one-second delays overlap.
        clock.restart();
        // All seven requests start before any wait, so each second of delay runs at the same time.
        auto status = api->request<Status>(Resource::status());
        auto created = api->request<CreateTransactionResponse>(
            Resource::createTransaction({Decimal(10), std::nullopt, std::nullopt, Transaction::TransactionType::sale}));
        auto synced = api->request<Transaction>(Resource::syncTransaction({someUuid, "T", std::nullopt}));
        auto receipt = api->request<Transaction>(Resource::receipt({someUuid, ReceiptContactInfo::email("a@b.c")}));
        auto list = api->request<QList<Transaction>>(Resource::transactions());
        auto canceled = api->request<Transaction>(Resource::cancelTransaction(someUuid));
        auto refunded = api->request<Transaction>(Resource::refundTransaction(someUuid));

        // The canned status is enabled and carries WorldPay credentials.
        QVERIFY(ApiFixtures::wait(std::move(status))
                    .value()
                    .enabled()
                    ->integration.processor.credential.worldPayCredentials());
        // The canned create answer; its uuid is the reference for the answers that follow.
        const auto u = ApiFixtures::wait(std::move(created)).value();
        QCOMPARE(u.referenceNumber, QStringLiteral("1234"));
        QCOMPARE(u.ticketNumber, QStringLiteral("1234"));
        const auto sale = ApiFixtures::wait(std::move(synced)).value();
        const auto withReceipt = ApiFixtures::wait(std::move(receipt)).value();
        const auto cancel = ApiFixtures::wait(std::move(canceled)).value();
        const auto refund = ApiFixtures::wait(std::move(refunded)).value();
        // Seven in a row would take seven seconds at least; the margin is for a busy machine.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        // Sync, receipt, cancel and refund all answer the same transaction that create returned.
        for (const auto& t : {sale, withReceipt, cancel, refund}) QCOMPARE(t.uuid, u.uuid);
        QCOMPARE(withReceipt.receiptRecipients.size(), 1);
        // The receipt was sent to the single recipient's email.
        QCOMPARE(withReceipt.receiptsSent.value(0).recipient, withReceipt.receiptRecipients.value(0).email);
        QCOMPARE(cancel.status, Transaction::Status::canceled);
        QCOMPARE(refund.status, Transaction::Status::refunded);
        // Cancel and refund answers carry no receipt data.
        QVERIFY(cancel.receiptsSent.isEmpty() && refund.receiptRecipients.isEmpty());

        const auto transactions = ApiFixtures::wait(std::move(list)).value();
        // The canned list holds eight sales with distinct uuids, sorted newest first.
        QCOMPARE(transactions.size(), 8);
        QSet<QUuid> uuids;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < transactions.size(); ++i) {
            const auto& t = transactions.at(i);
            uuids.insert(t.uuid);
            // Each createdOn is no later than the one before it, so the order is descending.
            if (i > 0) QVERIFY(transactions.at(i - 1).createdOn >= t.createdOn);
            // No transaction is older than the bound; the extra 5 seconds covers the time between
            // building the list and reading now.
            QVERIFY(t.createdOn.secsTo(now) <= 331200 + 5);
            QVERIFY(t.amount >= Decimal(1) && t.amount <= Decimal(200));
            QCOMPARE(t.type, Transaction::TransactionType::sale);
        }
        QCOMPARE(uuids.size(), 8);
        // None of the stubbed answers, login included, touched the network.
        QVERIFY(server->requests().isEmpty());
    }

    // Routes the canned sets do not hold always reach the backend.
    void unstubbedRoutesGoToTheNetwork() {
        // The token lets these network calls carry authorization without a login first.
        auto api = makeClient(ResponseProvider::stubs(Stubs::successes()), QStringLiteral("tok"));
        // updateSettings and createDirectPaymentTransaction are not in the successes set.
        LoginSettings settings{{false, false, {}}, {false, Decimal(0)}};
        QVERIFY(call<Transaction>(api, Resource::updateSettings({settings})).isSuccess());
        CreateDirectPaymentTransactionRequest direct{Decimal(1), {}, {}, "r", "n", "1", "2", Secret("3"), "p", "k"};
        QVERIFY(call<Transaction>(api, Resource::createDirectPaymentTransaction(direct)).isSuccess());
        // Both requests reached the server even though a stub set was installed.
        QCOMPARE(server->requests().size(), 2);
    }

    // Every stubbed route but the login, started together: the kinds of the answers, in route order.
    QList<int> roundOfRoutes(const std::shared_ptr<QuillmarkAPI>& api) {
        // Maps a result to -1 on success, or to its error kind as an int, so a whole round
        // compares as one list.
        const auto kind = [](const auto& result) { return result.isSuccess() ? -1 : int(result.error().kind()); };
        auto status = api->request<Status>(Resource::status());
        auto created = api->request<CreateTransactionResponse>(Resource::createTransaction({Decimal(1), {}, {}, {}}));
        auto synced = api->request<Transaction>(Resource::syncTransaction({someUuid, "T", std::nullopt}));
        auto receipt = api->request<Transaction>(Resource::receipt({someUuid, ReceiptContactInfo::email("a@b.c")}));
        auto list = api->request<QList<Transaction>>(Resource::transactions());
        auto canceled = api->request<Transaction>(Resource::cancelTransaction(someUuid));
        auto refunded = api->request<Transaction>(Resource::refundTransaction(someUuid));
        // Waits in route order; every request was already started, so their delays overlap.
        return {kind(ApiFixtures::wait(std::move(status))),  kind(ApiFixtures::wait(std::move(created))),
                kind(ApiFixtures::wait(std::move(synced))),  kind(ApiFixtures::wait(std::move(receipt))),
                kind(ApiFixtures::wait(std::move(list))),    kind(ApiFixtures::wait(std::move(canceled))),
                kind(ApiFixtures::wait(std::move(refunded)))};
    }

    // The failures set and the web prompts' other routes: 400 with a failure envelope once, then success.
    void routesFailOnceThenSucceed_data() {
        QTest::addColumn<bool>("webPrompts");
        QTest::newRow("failures") << false;
        QTest::newRow("web prompts") << true;
    }
    void routesFailOnceThenSucceed() {
        QFETCH(bool, webPrompts);
        // Only the first URL is set; the other two are empty QUrls.
        const Stubs set =
            webPrompts ? Stubs::webPrompts(QUrl("https://app.example.com/p"), QUrl(), QUrl()) : Stubs::failures();
        auto api = makeClient(ResponseProvider::stubs(set), QStringLiteral("tok"));
        // Each route's first answer is a 400 with a failure envelope, which surfaces as a response
        // error.
        const int refused = int(APIError::Kind::response);
        // The first round spends each route's single failure.
        QCOMPARE(roundOfRoutes(api), QList<int>(7, refused));
        // A lone status call now succeeds, showing that the failure was used up by the round.
        QCOMPARE(call<Status>(api, Resource::status()).isSuccess(), true);
        QCOMPARE(roundOfRoutes(api), QList<int>(7, -1));
        // The status stub has recorded three requests: the first round, the lone call and the
        // second round. The count therefore includes the two successes.
        const auto failed = StubsAccess::stubs(set).at(ResourceID::status)->requests().size();
        QCOMPARE(failed, 3);
        // The web prompts set's login follows its own sequence, tested separately, so the login
        // checks run only for the failures set.
        if (webPrompts) return;
        const auto login = ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay));
        // The failures set's login also fails once, with 400 and the text "description".
        QCOMPARE(login.error(), APIError::response(ResponseError{400, QStringLiteral("description"), std::nullopt}));
        // A failed login leaves the existing bearer token in place.
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("tok"))));
        QVERIFY(ApiFixtures::wait(api->performLogin(LoginReason::retry, LoginEntryPoint::tapToPay)).isSuccess());
        QVERIFY(server->requests().isEmpty());
    }

    // The web prompts set answers successive logins with enrolment, then missing info, then
    // success.
    void webPromptsServeEnrolmentThenMissingInfoThenSuccess() {
        const QUrl page(QStringLiteral("https://app.example.com/prompt"));
        auto api = makeClient(ResponseProvider::stubs(Stubs::webPrompts(page, QUrl(), QUrl())));
        const auto next = [&] {
            return ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay)).value();
        };
        const auto first = next();
        // The first answer asks for enrolment at the given page and carries no status.
        QCOMPARE(first.status.needsEnrollment()->url, page);
        QVERIFY(!first.status.status());
        // No bearer token is set while enrolment is pending.
        QVERIFY(!api->bearerToken());
        const auto second = next();
        // The second answer is a status whose value holds missing info at the same page.
        QCOMPARE(std::get<Status::HasMissingInfo>(second.status.status()->value).url, page);
        // The third and fourth logins both return an enabled status.
        for (int i = 0; i < 2; ++i) QVERIFY(next().status.status()->enabled());
        // Other routes behave as in the failures set.
        QCOMPARE(call<Status>(api, Resource::status()).error().kind(), APIError::Kind::response);
    }

    // A hybrid provider sends logins to the backend but answers the other stubbed routes from the
    // set.
    void hybridSendsLoginsToTheBackend() {
        // A login answer with its own token, to tell it apart from any stubbed login.
        server->route("POST", "/ttp/v3/login", [](const Server::Request&) {
            return Server::Reply::json(ApiFixtures::envelope(ApiFixtures::loginSuccess("live-token")));
        });
        const QUrl page(QStringLiteral("https://app.example.com/prompt"));
        auto api = makeClient(ResponseProvider::hybrid(Stubs::webPrompts(page, QUrl(), QUrl())));
        const auto login = ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay));
        QVERIFY(login.value().status.success());
        // The token comes from the server's answer, not from the stub set.
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("live-token"))));
        // Status still comes from the web prompts stub, which fails once like the failures set.
        QCOMPARE(call<Status>(api, Resource::status()).error().kind(), APIError::Kind::response);
        // Only the login reached the server.
        QCOMPARE(server->requests().size(), 1);
    }

    // Sets that end up empty install nothing, and requests go to the network.
    void emptySetsInstallNothing_data() {
        QTest::addColumn<bool>("hybrid");
        QTest::addColumn<bool>("withLoginStub");
        QTest::newRow("stubs, empty") << false << false;
        QTest::newRow("hybrid, empty") << true << false;
        QTest::newRow("hybrid, login only") << true << true;
    }
    void emptySetsInstallNothing() {
        QFETCH(bool, hybrid);
        QFETCH(bool, withLoginStub);
        std::map<ResourceID, std::shared_ptr<Stub>> map;
        // Under hybrid the login route goes to the backend, so a set holding only the login stub
        // leaves nothing to install.
        if (withLoginStub) map.emplace(ResourceID::tokenLogin, Stub::success(ApiFixtures::loginSuccess("x")));
        const Stubs set = setOf(map);
        auto api =
            makeClient(hybrid ? ResponseProvider::hybrid(set) : ResponseProvider::stubs(set), QStringLiteral("tok"));
        // Either no stubber is current, or the current one holds no stubs.
        QVERIFY(!Stubber::current() || Stubber::current()->stubs().isEmpty());
        // With nothing installed, the cancel goes to the wildcard route.
        QVERIFY(call<Transaction>(api, Resource::cancelTransaction(someUuid)).isSuccess());
        QCOMPARE(server->requests().size(), 1);
    }

    // Two clients install sets that share one refund stub; destroying either removes the stubs for
    // both.
    void endingAnyClientRemovesTheStubs() {
        auto stub = instant({Stub::Payload::success(ApiFixtures::transaction())});
        auto first =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::refundTransaction, stub}})), QStringLiteral("t"));
        auto second =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::refundTransaction, stub}})), QStringLiteral("t"));
        // While both clients live, the refund is answered by the stub.
        QVERIFY(call<Transaction>(second, Resource::refundTransaction(someUuid)).isSuccess());
        QVERIFY(server->requests().isEmpty());
        // Ending the first client uninstalls the stubs the second one relies on too.
        first.reset();
        QVERIFY(call<Transaction>(second, Resource::refundTransaction(someUuid)).isSuccess());
        // The same refund now reaches the server.
        QCOMPARE(server->requests().size(), 1);
    }

    // Payloads are answered in order, and the last one repeats without being consumed. Each
    // request is recorded, up to Stub::keptRequests.
    void payloadQueueRecordsAndRepeatsTheLast() {
        const ResponseError refusal{409, QStringLiteral("busy"), QStringLiteral("Try later")};
        // Three payloads in order: a 409 refusal, a host-not-found network error, then a success.
        auto stub = instant({Stub::Payload::failure(409, refusal),
                             Stub::Payload::networkError({QNetworkReply::HostNotFoundError, QStringLiteral("offline")}),
                             Stub::Payload::success(ApiFixtures::transaction())});
        auto api =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::syncTransaction, stub}})), QStringLiteral("t"));
        const auto sync = [&](const QString& id) {
            return call<Transaction>(api, Resource::syncTransaction({someUuid, id, std::nullopt}));
        };
        // Each call's id ("1", "2", …) lets the recorded bodies be matched to calls.
        QCOMPARE(sync("1").error(), APIError::response(refusal));
        QCOMPARE(sync("2").error(), APIError::network({QNetworkReply::HostNotFoundError, QStringLiteral("offline")}));
        QVERIFY(sync("3").isSuccess());
        // The fourth call gets the last payload again.
        QVERIFY(sync("4").isSuccess());
        // The repeating last payload stays pending.
        QCOMPARE(stub->pendingPayloads(), 1);
        const auto answered = stub->requests();
        QCOMPARE(answered.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // Sync is sent as PUT, and each body carries the matching transactionId.
            QCOMPARE(answered.at(i).method, QByteArray("PUT"));
            QVERIFY(answered.at(i).body.contains(QByteArray("\"transactionId\":\"") + QByteArray::number(i + 1) + '"'));
        }
        // The stub records the full request, including the header built from the client's token
        // "t".
        QCOMPARE(answered.first().request.rawHeader("Authorization"), QByteArray("Bearer t"));

        // A long session keeps only the latest requests.
        for (int i = 5; i <= Stub::keptRequests + 4; ++i) QVERIFY(sync(QString::number(i)).isSuccess());
        const auto kept = stub->requests();
        QCOMPARE(kept.size(), Stub::keptRequests);
        QVERIFY(kept.first().body.contains("\"transactionId\":\"5\""));
        QVERIFY(kept.last().body.contains(QByteArray("\"transactionId\":\"") +
                                          QByteArray::number(Stub::keptRequests + 4) + '"'));
    }

    void payloadDelayWinsOverTheStubDelay() {
        // The payload delay is 50 ms and the stub delay is 60 s.
        auto stub = std::make_shared<Stub>(
            QList<Stub::Payload>{Stub::Payload::success(ApiFixtures::transaction(), 50ms)}, 60'000ms);
        auto api =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::cancelTransaction, stub}})), QStringLiteral("t"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(call<Transaction>(api, Resource::cancelTransaction(someUuid)).isSuccess());
        // At least 45 ms allows for timer slop, and under 30 s shows the 60-second stub delay was
        // not used.
        QVERIFY2(clock.elapsed() >= 45 && clock.elapsed() < 30'000, qPrintable(QString::number(clock.elapsed())));
    }

    // A canned answer later than the client's time-out never comes: the request times out at it,
    // as one sent to the backend would.
    void aStubSlowerThanTheTimeOutTimesOut() {
        // A 100 ms client time-out, far shorter than the 60-second stub delay.
        Setting::setOverride(QStringLiteral("api_timeout_ms"), QStringLiteral("100"));
        // The payload has no delay of its own, so the stub delay applies.
        auto stub =
            std::make_shared<Stub>(QList<Stub::Payload>{Stub::Payload::success(ApiFixtures::transaction())}, 60'000ms);
        auto api =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::cancelTransaction, stub}})), QStringLiteral("t"));
        QElapsedTimer clock;
        clock.start();
        const auto result = call<Transaction>(api, Resource::cancelTransaction(someUuid));
        // The call returned long before the stub would have answered.
        QVERIFY2(clock.elapsed() < 30'000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().kind(), APIError::Kind::network);
        // It fails like a backend time-out, with a network error carrying
        // QNetworkReply::TimeoutError.
        QCOMPARE(result.error().networkError()->code, QNetworkReply::TimeoutError);
    }

    // Only the routes of the set are answered from it; the client's other requests go out.
    void onlyStubbedRoutesAreClaimed() {
        // Only refund is stubbed; cancel is left to the network.
        auto stub = instant({Stub::Payload::success(ApiFixtures::transaction())});
        auto api =
            makeClient(ResponseProvider::stubs(setOf({{ResourceID::refundTransaction, stub}})), QStringLiteral("t"));
        // The cancel goes to the server, and the stub records nothing.
        QVERIFY(call<Transaction>(api, Resource::cancelTransaction(someUuid)).isSuccess());
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(stub->requests().isEmpty());
        // The refund is answered by the stub, so the server count stays at one.
        QVERIFY(call<Transaction>(api, Resource::refundTransaction(someUuid)).isSuccess());
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(stub->requests().size(), 1);
    }

    // Sets compare by the identity of their stubs, not by their content.
    void setsCompareByStubIdentity() {
        const Stubs a = Stubs::successes();
        // A copy shares the same stub pointers, so it compares equal.
        const Stubs copy = a;
        QVERIFY(a == copy);
        // A fresh successes() builds new stubs, so it differs from a even though the payloads
        // match.
        QVERIFY(!(a == Stubs::successes()));
        QCOMPARE(a.size(), std::size_t(8));
        // Providers compare by kind as well as set: stubs and hybrid over the same set differ.
        QVERIFY(!(ResponseProvider::stubs(a) == ResponseProvider::hybrid(a)));
        QVERIFY(ResponseProvider::stubs(a) == ResponseProvider::stubs(copy));
    }
};

QTEST_GUILESS_MAIN(ApiStubsTest)
#include "ApiStubsTest.moc"
