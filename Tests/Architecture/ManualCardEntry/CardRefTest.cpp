/*
 * Tests the card-reference request and device data collection against a local TestServer. Before
 * each test, init points the card_ref_base_url setting at the server and clears its routes and
 * recorded requests. Each test then registers the replies it wants and calls request, which sends
 * one request with fixed settings and card details and blocks on it through Test::wait. The
 * assertions read both the Result and the requests the server recorded. They check headers, the
 * JSON body and the failure kinds, and confirm that nothing is sent twice or to another address.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "Architecture/ManualCardEntry/ManualCardEntryCardRef.h"
#include "Core/Network/PipelineSender.h"
#include "Core/Setting.h"
#include "Platform/DeviceDataCollector/DeviceDataCollector.h"
#include "Harness/AwaitTask.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::Architecture::ManualCardEntryCardRef;
using Reply = Test::TestServer::Reply;
using Kind = ManualCardEntryError::Kind;

namespace {

// endpointURL appends this path to the base URL, and the routes and request counts use it.
const QString path = QStringLiteral("/api/v1/ttp/creditcard/cardref");
// In this mode endpointURL uses the overridden base URL as given, as endpointHonoursTlsInRelease
// checks.
const Mode development = Mode::prerelease(Mode::PrereleaseEnvironment::development);

// The first two values appear in the request body as UserId 42 and GroupId 3, as sendsTheCardOnce
// checks.
ManualCardEntrySettings settings() {
    return {42, 3, QStringLiteral("CDE-KEY"), QStringLiteral("K1"),
            Status::Enabled::KountSdkOptions::Environment::test};
}

// The defaults are the visa test number and an expiry with a one-digit month and a two-digit year.
// The exact body comparison shows that the name and postal code are never sent.
ManualCardExpandedProcessingDetails card(const QString& number = QStringLiteral("4111111111111111"),
                                         const QString& expiry = QStringLiteral("1/30")) {
    return {number, QStringLiteral("Jo Payer"), expiry, QStringLiteral("737"), QStringLiteral("12345")};
}

// Builds a successful reply body. An override with a null value removes that key, so {CardRef:
// null} drops CardRef entirely, and any other value replaces the key or adds it.
QByteArray answer(const QJsonObject& overrides = {}) {
    QJsonObject body{
        {"CardRef", "REF-1"}, {"CardType", "VISA"}, {"IsDuplicate", false}, {"IsSuccessful", true}, {"IsError", false}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value().isNull()) {
            body.remove(it.key());
        } else {
            body.insert(it.key(), it.value());
        }
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

class CardRefTest : public QObject {
    Q_OBJECT
    Test::TestServer server;

    // A token, when present, is sent as the X-Criminal-ID header, and its absence leaves the
    // header out.
    Result<Response, Failure> request(std::optional<QString> token = std::nullopt,
                                      ManualCardExpandedProcessingDetails details = card()) {
        return Test::wait(requestCardRef(development, Secret(QStringLiteral("CDE-KEY")), std::move(token), settings(),
                                         std::move(details)));
    }

private slots:
    void init() {
        server.clearRoutes();
        server.clearRequests();
        // Routes requestCardRef to this server. This must run before every test because
        // endpointHonoursTlsInRelease changes the same setting.
        Setting::setOverride(QStringLiteral("card_ref_base_url"), server.url().toString());
    }

    void sendsTheCardOnce() {
        server.route("POST", path, [](const auto&) { return Reply::json(answer()); });
        const auto result = request(QStringLiteral("TOKEN-9"));
        QVERIFY(result.isSuccess());
        QCOMPARE(result.value().cardRef, QStringLiteral("REF-1"));
        const auto sent = server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        // Basic authentication is the key plus a colon and an empty password, base64-encoded.
        QCOMPARE(sent[0].header("Authorization"), "Basic " + QByteArray("CDE-KEY:").toBase64());
        QCOMPARE(sent[0].header("X-Criminal-ID"), QStringLiteral("TOKEN-9"));
        QCOMPARE(sent[0].header("Content-Type"), QStringLiteral("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
        // Comparing the whole object proves nothing else is sent. The expiry 1/30 is split into
        // month 1 and year 2030, the brand is derived from the number, Location is empty and the
        // currency is USD.
        QCOMPARE(body, (QJsonObject{{"UserId", 42},
                                    {"GroupId", 3},
                                    {"Location", ""},
                                    {"CurrencyCode", "USD"},
                                    {"CardType", "VISA"},
                                    {"CardNumber", "4111111111111111"},
                                    {"ExpirationMonth", "1"},
                                    {"ExpirationYear", "2030"},
                                    {"ValidationNum", "737"}}));
    }

    void expiryAndTokenForms() {
        server.route("POST", path, [](const auto&) { return Reply::json(answer()); });
        QVERIFY(request(std::nullopt, card(QStringLiteral("5555555555554444"), QStringLiteral("01/2031"))).isSuccess());
        const auto sent = server.requestsTo(path).last();
        // With no token the header is left out entirely, not sent empty.
        QVERIFY(!sent.headers.contains(QStringLiteral("x-criminal-id")));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        // A four-digit year is sent unchanged and the month keeps its leading zero, unlike the 1
        // sent for 1/30.
        QCOMPARE(body["ExpirationMonth"].toString(), QStringLiteral("01"));
        QCOMPARE(body["ExpirationYear"].toString(), QStringLiteral("2031"));
        QCOMPARE(body["CardType"].toString(), QStringLiteral("MASTERCARD"));
    }

    void unknownCardTypeSendsNothing() {
        // A number starting 21 has no brand, so the request fails locally before anything reaches
        // the server.
        const auto result = request(std::nullopt, card(QStringLiteral("2111111111111111")));
        QVERIFY(result.isFailure());
        QCOMPARE(std::get<ManualCardEntryError>(result.error()), ManualCardEntryError::of(Kind::cardRefBadCardType));
        QVERIFY(server.requests().isEmpty());
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("failure");
        // The status is checked before the body: a 404 fails even with a body that would otherwise
        // succeed.
        QTest::newRow("404 with a good body") << 404 << answer() << false << "cardRefHttpError";
        QTest::newRow("redirect is not followed") << 302 << QByteArray() << false << "cardRefHttpError";
        QTest::newRow("500") << 500 << QByteArray() << false << "cardRefHttpError";
        QTest::newRow("no body") << 200 << QByteArray() << false << "cardRefNoBodyError";
        QTest::newRow("says it is an error") << 200 << answer({{"IsError", true}}) << false << "cardRefSaysItIsError";
        // Without IsError a successful-looking reply becomes a decoding error, so IsError is
        // required, while CardRef is not (see successWithoutCardRef).
        QTest::newRow("lacks IsError") << 200 << answer({{"IsError", QJsonValue::Null}}) << false << "decodingError";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "decodingError";
        QTest::newRow("connection dropped") << 200 << QByteArray() << true << "cardRefUrlSessionError";
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, failure);
        // The 302 reply carries a Location header, and both POST and GET on /elsewhere would
        // succeed. Following the redirect would therefore show up as a success and as a second
        // recorded request.
        server.route("POST", path, [=](const auto&) {
            Reply reply(status, body);
            reply.drop = drop;
            if (status == 302) reply.headers.append(std::pair<QByteArray, QByteArray>("Location", "/elsewhere"));
            return reply;
        });
        server.route("POST", "/elsewhere", [](const auto&) { return Reply::json(answer()); });
        server.route("GET", "/elsewhere", [](const auto&) { return Reply::json(answer()); });
        const auto result = request();
        QVERIFY(result.isFailure());
        // failure gives the start of describe's text, and that text is printed when the check
        // fails.
        QVERIFY2(describe(result.error()).startsWith(failure), qPrintable(describe(result.error())));
        // Sent once: never re-sent, never redirected.
        QCOMPARE(server.requests().size(), 1);
    }

    void timesOut() {
        // A 200 ms time-out ends the test long before the delayed reply.
        Setting::setOverride(QStringLiteral("card_ref_timeout_ms"), QStringLiteral("200"));
        server.route("POST", path, [](const auto&) {
            Reply reply = Reply::json(answer());
            reply.delayMs = 600'000; // never within the test: only the time-out ends it
            return reply;
        });
        const auto result = request();
        // The override is cleared before the assertions, because a failing QVERIFY returns from
        // the slot and would leave the short time-out set for later tests.
        Setting::setOverride(QStringLiteral("card_ref_timeout_ms"), std::nullopt);
        QVERIFY(result.isFailure());
        QCOMPARE(std::get<ManualCardEntryError>(result.error()).kind, Kind::cardRefUrlSessionError);
    }

    void successWithoutCardRef() {
        server.route("POST", path, [](const auto&) { return Reply::json(answer({{"CardRef", QJsonValue::Null}})); });
        const auto result = request();
        QVERIFY(result.isSuccess());
        // A successful reply with no CardRef still succeeds, with cardRef empty.
        QVERIFY(!result.value().cardRef);
    }

    void endpointHonoursTlsInRelease() {
        QCOMPARE(endpointURL(development), server.url(path));
        Setting::setOverride(QStringLiteral("card_ref_base_url"), std::nullopt);
        // In release mode with no override, endpointURL falls back to a fixed HTTPS host. An http
        // override is still given the https scheme, and an https override is used as given.
        QCOMPARE(endpointURL(Mode::release()).toString(), QStringLiteral("https://payments.quillmark.co") + path);
        Setting::setOverride(QStringLiteral("card_ref_base_url"), QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(endpointURL(Mode::release()).scheme(), QStringLiteral("https"));
        Setting::setOverride(QStringLiteral("card_ref_base_url"), QStringLiteral("https://cards.example"));
        QCOMPARE(endpointURL(Mode::release()).toString(), QStringLiteral("https://cards.example") + path);
    }

    void responseTextHidesTheReference() {
        const auto response = Json::decode<Response>(answer());
        QVERIFY(response.isSuccess());
        // Only description() is checked: its text must not include the REF-1 reference.
        QVERIFY(!response.value().description().contains(QStringLiteral("REF-1")));
    }

    // The collection goes through the kit's pipeline: posted once, a drop or a redirect a
    // failure, never a second post nor one to another host.
    void deviceDataCollection_data() {
        // Only status 200 without a drop should succeed. A 500, a dropped connection and each
        // redirect status must report failure.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("success");
        QTest::newRow("collected") << 200 << false << true;
        QTest::newRow("refused") << 500 << false << false;
        QTest::newRow("dropped") << 200 << true << false;
        // addRow formats the name, so each redirect status gets its own row.
        for (int status : {301, 302, 307, 308}) QTest::addRow("redirected %d", status) << status << false << false;
    }
    void deviceDataCollection() {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(bool, success);
        // The Location header points at this second server. It must receive nothing, which shows a
        // redirect is never followed to another host.
        Test::TestServer elsewhere;
        server.route("POST", "/collect", [&](const auto&) {
            Reply reply(status, "{}");
            reply.drop = drop;
            // Every reply carries the Location header, but only the 3xx rows make it a redirect.
            reply.headers = {{"Location", elsewhere.url(QStringLiteral("/collect")).toString().toUtf8()}};
            return reply;
        });
        // The collector is shared, so each row sets all of these fields itself rather than
        // inheriting them from an earlier row.
        auto& collector = DeviceDataCollector::shared();
        collector.merchantID = QStringLiteral("K1");
        collector.collectorURL = server.url(QStringLiteral("/collect"));
        collector.environment = DeviceDataCollector::Environment::production;
        collector.send = PipelineSender::make(1024 * 1024);
        DeviceDataAnalyticsController controller;
        controller.analyticsEnvironment = collector.environment;
        std::optional<std::tuple<QString, bool, std::optional<QString>>> reported;
        // The callback stores what the controller reports. QTRY_VERIFY_WITH_TIMEOUT spins the
        // event loop until the callback has run or Test::eventTimeoutMs passes.
        controller.collect({}, true, [&](const QString& id, bool ok, const std::optional<QString>& error) {
            reported.emplace(id, ok, error);
        });
        QTRY_VERIFY_WITH_TIMEOUT(reported.has_value(), Test::eventTimeoutMs);
        const auto& [id, ok, error] = *reported;
        QCOMPARE(ok, success);
        QCOMPARE(error.has_value(), !success);
        // Every outcome reports a 32-character id, and the body sends that same id as sessionId.
        QCOMPARE(id.size(), 32);
        // Exactly one post reaches /collect whatever the outcome, so a failure is not retried.
        QCOMPARE(server.requestsTo("/collect").size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
        const QJsonObject body = QJsonDocument::fromJson(server.requestsTo("/collect").last().body).object();
        QCOMPARE(body["sessionId"].toString(), id);
        QCOMPARE(body["merchantId"].toString(), QStringLiteral("K1"));
        // The environment is sent as a number, and with production it must be 2.
        QCOMPARE(body["environment"].toInt(), 2);
    }
};

// Runs without a GUI application. The .moc include compiles the meta-object code for the class
// above.
QTEST_GUILESS_MAIN(CardRefTest)
#include "CardRefTest.moc"
