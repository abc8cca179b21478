/*
 * Exercises FiservTTPServices against a TestProcessor, a local server that checks each request's
 * HMAC signature and answers token and charge posts with replies a test can swap out. Each test
 * builds its TestProcessor first, because that constructor points the sandbox URL setting at the
 * server. The services are then built from config(), so their requests reach that server. The
 * services' calls return tasks, and wait() drives each one to its result. A test that sets a
 * Setting override clears it again right after the services are built or the call is made, so
 * later tests see the defaults.
 */
#include <QtTest>

#include "Processors/Fiserv/FiservTTPServices.h"
#include "TestProcessor.h"

using namespace QM;
using namespace QM::Processors;
using namespace QM::Test;

namespace {

// Defaults to Sandbox, the environment that TestProcessor points at its own server.
FiservTTPConfig config(FiservTTPEnvironment environment = FiservTTPEnvironment::Sandbox) {
    return testProcessorConfig(environment);
}

// Builds the three-field read result that charge() takes: an id, the general card data as base64
// and the payment data as base64.
ContactlessReadResult readResult() {
    // Amount, the card number (5A) and a reader-private tag (9F7C).
    const QByteArray general = QByteArray::fromHex("9f02060000000012345a0841111111111111119f7c0401020304");
    return {QStringLiteral("read-1"), QString::fromLatin1(general.toBase64()), QStringLiteral("c2VhbGVk")};
}

// Asks for a token the way the app does, with the service's own endpoint and body, and blocks
// until the answer comes.
Result<FiservTTPTokenResponse, FiservTTPRequestError> requestToken(const FiservTTPServices& services) {
    return wait(services.requestToken(services.tokenEndpoint, services.tokenRequestBody()));
}

} // namespace

class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void signsEveryRequest() {
        // A token request and then a charge should make exactly two posts, and the server's
        // signature check must pass for both of them.
        TestProcessor processor;
        FiservTTPServices services(config());
        const auto token = requestToken(services);
        QVERIFY(token.isSuccess());
        QCOMPARE(token.value().accessToken, QStringLiteral("reader-token-1"));
        const auto charge = wait(services.charge(readResult(), Decimal::literal("12.34"), QStringLiteral("USD"),
                                                 QStringLiteral("T-1"), QStringLiteral("R-1"), QStringLiteral("99")));
        QVERIFY(charge.isSuccess());
        QCOMPARE(processor.signatureFailures, 0);

        // The server keeps the requests in order: index 0 is the token request and index 1 is the
        // charge.
        const auto requests = processor.server.requests();
        QCOMPARE(requests.size(), 2);
        for (const auto& request : requests) {
            QCOMPARE(request.method, QStringLiteral("POST"));
            QCOMPARE(request.header("Accept"), QStringLiteral("application/json"));
            QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json"));
            QCOMPARE(request.header("Accept-language"), QStringLiteral("en"));
            // An HMAC-SHA256 is 32 bytes, and base64 turns that into ceil(32 / 3) * 4 = 44
            // characters.
            QCOMPARE(request.header("Authorization").size(), 44);
            // The secret must never appear in any header; it is used only as the signing key.
            for (const auto& value : request.headers) QVERIFY(!value.contains(TestProcessor::secret));
        }
        // The two requests must not share both the request id and the signature.
        QVERIFY(requests.at(0).header("Client-Request-Id") != requests.at(1).header("Client-Request-Id") ||
                requests.at(0).header("Authorization") != requests.at(1).header("Authorization"));

        // The charge went out without the card number and the reader-private tag.
        const auto sent = QJsonDocument::fromJson(requests.at(1).body).object();
        // The charge carries the general card data as base64 under source.generalCardData, and
        // decoding it shows what actually left the device.
        const auto general =
            QByteArray::fromBase64(sent.value("source").toObject().value("generalCardData").toString().toLatin1());
        QCOMPARE(general.toHex(), QByteArray("9f0206000000001234"));
    }

    // The server's check is a real one: any change to a signed part breaks it.
    void independentCheckRejectsAnyChangedField_data() {
        // Each row names the part of a recorded token request to change before it is checked again
        // locally.
        QTest::addColumn<QString>("field");
        QTest::newRow("api key") << "Api-Key";
        QTest::newRow("client request id") << "Client-Request-Id";
        QTest::newRow("timestamp") << "Timestamp";
        QTest::newRow("body byte") << "body";
        QTest::newRow("signature") << "Authorization";
    }
    void independentCheckRejectsAnyChangedField() {
        QFETCH(QString, field);
        TestProcessor processor;
        FiservTTPServices services(config());
        QVERIFY(requestToken(services).isSuccess());
        TestServer::Request request = processor.server.requests().first();
        // The unchanged request passes the independent check, so any failure below comes from the
        // change alone.
        QVERIFY(signatureProblem(request, TestProcessor::apiKey, TestProcessor::secret).isEmpty());
        if (field == QLatin1String("body")) {
            // Flips the lowest bit of the middle body byte, so exactly one bit of the signed
            // message changes.
            request.body[request.body.size() / 2] = static_cast<char>(request.body[request.body.size() / 2] ^ 1);
        } else if (field == QLatin1String("Api-Key")) {
            // Appending a character gives an Api-Key that no longer equals the one the check
            // expects.
            request.headers[field.toLower()] = TestProcessor::apiKey + QLatin1Char('x');
        } else {
            // The headers map is looked up by lower-case name here.
            QString& value = request.headers[field.toLower()];
            // The second character becomes '2' if it was '1', and '1' otherwise, so it always
            // changes; for example, a Client-Request-Id of 31234567 becomes 32234567.
            value[1] = value[1] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
        }
        QVERIFY(!signatureProblem(request, TestProcessor::apiKey, TestProcessor::secret).isEmpty());
        // A wrong secret on our side is refused by the processor.
        auto wrong = config();
        wrong.secretKey = Secret(QStringLiteral("not-the-secret"));
        // Only this request reaches the server's check with a bad signature, because the changed
        // copy above was checked locally; so the server's failure count ends at 1.
        const auto refused = requestToken(FiservTTPServices(wrong));
        QCOMPARE(refused.error().errorMessage, QStringLiteral("Unauthorized"));
        QCOMPARE(processor.signatureFailures, 1);
    }

    void signatureMatchesAKnownValue() {
        // Base64(HMAC-SHA256("key", "ak" "10000000" "1700000000000" "{}")), computed independently.
        const QByteArray expected =
            independentHmacSha256("key", QByteArray("ak") + "10000000" + "1700000000000" + "{}").toBase64();
        // Takes the api key, request id, timestamp in milliseconds, body and secret, and signs the
        // first four joined in that order.
        QCOMPARE(FiservTTPServices::signature(QStringLiteral("ak"), 10000000, 1700000000000, QStringLiteral("{}"),
                                              Secret(QStringLiteral("key"))),
                 QString::fromLatin1(expected));
        // Every draw must fall in the eight-digit range that signatureProblem's pattern demands,
        // with no leading zero.
        for (int i = 0; i < 2000; ++i) {
            const qint64 id = FiservTTPServices::makeClientRequestId();
            QVERIFY(id >= 10000000 && id <= 99999999);
        }
    }

    void mapsAnswers_data() {
        // Columns: the status and body the token route returns, the expected errorMessage (empty
        // means success) and the failureReason, where "*" stands for any non-empty reason.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<std::optional<QString>>("reason");
        const QByteArray good =
            R"({"gatewayResponse":{},"accessToken":"t","accessTokenTimeToLive":1,"accessTokenType":"B"})";
        // Any status from 200 to 299 with a decodable body counts as success.
        QTest::newRow("200") << 200 << good << "" << std::optional<QString>();
        QTest::newRow("299") << 299 << good << "" << std::optional<QString>();
        // A 2xx answer that cannot be decoded fails as Decode Response and carries some
        // explanation.
        QTest::newRow("204 empty") << 204 << QByteArray() << "Decode Response" << std::optional<QString>("*");
        QTest::newRow("200 not json") << 200 << QByteArray("<html>") << "Decode Response"
                                      << std::optional<QString>("*");
        // The reason names the field that is missing.
        QTest::newRow("200 missing field") << 200 << QByteArray(R"({"gatewayResponse":{}})") << "Decode Response"
                                           << std::optional<QString>("accessToken: required value is missing");
        // Statuses without a message of their own, such as 300 and 418, become Unexpected Error,
        // and the raw body becomes the reason.
        QTest::newRow("300") << 300 << QByteArray("moved") << "Unexpected Error" << std::optional<QString>("moved");
        QTest::newRow("400") << 400 << QByteArray("bad") << "Bad Request." << std::optional<QString>("bad");
        QTest::newRow("401") << 401 << QByteArray("no") << "Unauthorized" << std::optional<QString>("no");
        // An empty body gives an empty reason, not a missing one.
        QTest::newRow("404") << 404 << QByteArray() << "Not Found" << std::optional<QString>("");
        QTest::newRow("418") << 418 << QByteArray("tea") << "Unexpected Error" << std::optional<QString>("tea");
        QTest::newRow("500") << 500 << QByteArray("x") << "Internal Error" << std::optional<QString>("x");
        QTest::newRow("501") << 501 << QByteArray("x") << "Not Implemented" << std::optional<QString>("x");
        QTest::newRow("502") << 502 << QByteArray("x") << "Bad Gateway" << std::optional<QString>("x");
        QTest::newRow("503") << 503 << QByteArray(R"({"error":"down"})") << "Service Unavailable"
                             << std::optional<QString>(R"({"error":"down"})");
        QTest::newRow("503 empty") << 503 << QByteArray() << "Service Unavailable" << std::optional<QString>("");
        QTest::newRow("504") << 504 << QByteArray("x") << "Gateway Timeout" << std::optional<QString>("x");
    }
    void mapsAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, reason);
        TestProcessor processor;
        // Replaces only the reply. The route still checks the signature first, so only a correctly
        // signed request gets this answer.
        processor.tokenReply = [&](const TestServer::Request&) { return TestServer::Reply::json(body, status); };
        const auto result = requestToken(FiservTTPServices(config()));
        if (message.isEmpty()) {
            QVERIFY(result.isSuccess());
            return;
        }
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().errorMessage, message);
        // A "*" row asks only that some non-empty reason exists; the decoder's exact text is not
        // pinned.
        if (reason == QLatin1String("*")) {
            QVERIFY(result.error().failureReason && !result.error().failureReason->isEmpty());
        } else {
            // Compares the optionals themselves, so a missing reason and an empty reason count as
            // different.
            QCOMPARE(result.error().failureReason, reason);
        }
    }

    void transportFailures_data() {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("truncateAt");
        QTest::addColumn<int>("delayMs");
        // Each row sets one transport fault on the reply and leaves the other two columns at
        // values that turn them off.
        QTest::newRow("dropped connection") << true << -1 << 0;
        QTest::newRow("truncated answer") << false << 10 << 0;
        // 600 000 ms against the 300 ms request time-out set below, so only the time-out can end
        // the call.
        QTest::newRow("time-out, never answered") << false << -1 << 600'000;
    }
    void transportFailures() {
        QFETCH(bool, drop);
        QFETCH(int, truncateAt);
        QFETCH(int, delayMs);
        TestProcessor processor;
        processor.tokenReply = [&](const TestServer::Request&) {
            TestServer::Reply reply = TestServer::Reply::json(
                R"({"gatewayResponse":{},"accessToken":"t","accessTokenTimeToLive":1,"accessTokenType":"B"})");
            reply.drop = drop;
            reply.truncateAt = truncateAt;
            reply.delayMs = delayMs;
            return reply;
        };
        FiservTTPServices services(config());
        // A short time-out keeps the never-answered row quick; the other two rows fail before it
        // runs out.
        services.setRequestTimeout(std::chrono::milliseconds(300));
        const auto result = requestToken(services);
        QVERIFY(!result.isSuccess());
        // All three faults give the same message, and only failureReason differs between them.
        QCOMPARE(result.error().errorMessage, QStringLiteral("Unknown Error"));
        QVERIFY(result.error().failureReason.has_value());
    }

    // A dropped connection is one "Unknown Error", never a second signed
    // request; a redirect is a non-2xx answer, never followed with the keys.
    void requestsGoOutOnceToTheirOwnHost_data() {
        QTest::addColumn<bool>("charge");
        QTest::addColumn<int>("fault"); // 0: drop the connection after reading; else a redirect status
        QTest::addColumn<QString>("errorMessage");
        // One dropped connection and four redirect statuses, for the token and for the charge: ten
        // rows in all.
        for (const bool charge : {false, true}) {
            const char* name = charge ? "charge" : "token";
            QTest::addRow("%s dropped", name) << charge << 0 << QStringLiteral("Unknown Error");
            for (int status : {301, 302, 307, 308})
                QTest::addRow("%s %d", name, status) << charge << status << QStringLiteral("Unexpected Error");
        }
    }
    void requestsGoOutOnceToTheirOwnHost() {
        QFETCH(bool, charge);
        QFETCH(int, fault);
        QFETCH(QString, errorMessage);
        TestProcessor processor;
        TestServer elsewhere;
        const auto misbehave = [&](const TestServer::Request& request) {
            // With fault 0 the status is 0 and the connection is dropped; otherwise the reply is a
            // redirect whose Location is the same path on a second server.
            TestServer::Reply reply(fault, "");
            reply.drop = fault == 0;
            reply.headers = {{"Location", elsewhere.url(request.path).toString().toUtf8()}};
            return reply;
        };
        (charge ? processor.chargeReply : processor.tokenReply) = misbehave;
        FiservTTPServices services(config());
        const auto error =
            charge ? wait(services.charge(readResult(), Decimal::literal("12.34"), QStringLiteral("USD"),
                                          QStringLiteral("T-1"), QStringLiteral("R-1"), QStringLiteral("99")))
                         .error()
                   : requestToken(services).error();
        QCOMPARE(error.errorMessage, errorMessage);
        // Exactly one request reached the processor: nothing was retried after the drop and
        // nothing was resent after the redirect.
        QCOMPARE(processor.server.requests().size(), 1);
        // The second server saw no request, so the redirect was not followed.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // The charge goes without a lifetime, yet ends by its time-out from its start however
    // slowly the answer comes; an answer without a length is refused at the size limit. Only one
    // limit is within reach in each case: the trickle stays far under the size limit and would
    // last far beyond the time-out, and the endless body meets a time-out far off.
    void chargeEndsWithinItsTimeAndSize_data() {
        QTest::addColumn<bool>("endless");
        QTest::newRow("a body trickled a byte at a time") << false;
        QTest::newRow("an endless chunked body") << true;
    }
    void chargeEndsWithinItsTimeAndSize() {
        QFETCH(bool, endless);
        TestProcessor processor;
        processor.chargeReply = [endless](const TestServer::Request& request) {
            // Starts from the normal approval, so the body would decode if it ever arrived in
            // full.
            TestServer::Reply reply = TestProcessor::decideByCard(request);
            // Trailing blanks keep the answer valid and make the trickle last over forty seconds.
            reply.body += QByteArray(2000, ' ');
            // 2000 blanks at 20 ms per byte take 40 s, against a 1 s time-out.
            reply.trickleMs = endless ? 0 : 20;
            reply.endlessChunks = endless;
            return reply;
        };
        // The override is in place only while the services are built, and they take their 1 MiB
        // limit from it.
        Setting::setOverride(QStringLiteral("fiserv_ttp_max_response_bytes"), QStringLiteral("1048576"));
        FiservTTPServices services(config());
        Setting::setOverride(QStringLiteral("fiserv_ttp_max_response_bytes"), std::nullopt);
        // The endless row gets a 600 s time-out, so only the size limit can end it; the trickle
        // row gets 1 s.
        services.setRequestTimeout(std::chrono::milliseconds(endless ? 600'000 : 1000));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto result = wait(services.charge(readResult(), Decimal::literal("12.34"), QStringLiteral("USD"),
                                                 QStringLiteral("T-1"), QStringLiteral("R-1"), QStringLiteral("99")));
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().errorMessage,
                 endless ? QStringLiteral("Response Too Large") : QStringLiteral("Unknown Error"));
        if (!endless) {
            QCOMPARE(result.error().failureReason, std::optional(QStringLiteral("The request timed out")));
            // Well under the 40 s the trickle would need, so the time-out counts from the start of
            // the request, not from the last byte received.
            QVERIFY2(elapsed.elapsed() < 30'000, qPrintable(QString::number(elapsed.elapsed())));
        }
        // Whichever way the charge ended, it was sent only once.
        QCOMPARE(processor.server.requests().size(), 1);
    }

    void oversizedAnswerIsRefused() {
        TestProcessor processor;
        processor.tokenReply = [](const TestServer::Request&) {
            // A body longer than 4096 bytes, against the 1024-byte limit set below.
            return TestServer::Reply::json(R"({"accessToken":")" + QByteArray(4096, 'x') + R"("})");
        };
        Setting::setOverride(QStringLiteral("fiserv_ttp_max_response_bytes"), QStringLiteral("1024"));
        const auto result = requestToken(FiservTTPServices(config()));
        Setting::setOverride(QStringLiteral("fiserv_ttp_max_response_bytes"), std::nullopt);
        QCOMPARE(result.error().errorMessage, QStringLiteral("Response Too Large"));
    }

    void missingCardDataSendsNothing_data() {
        QTest::addColumn<std::optional<QString>>("general");
        QTest::addColumn<std::optional<QString>>("payment");
        // The first two rows leave one field absent; the third gives general data that the service
        // rejects as corrupt.
        QTest::newRow("no payment data") << std::optional<QString>("nwIBAQ==") << std::optional<QString>();
        QTest::newRow("no general data") << std::optional<QString>() << std::optional<QString>("c2VhbGVk");
        QTest::newRow("corrupt general data") << std::optional<QString>("nwI=") << std::optional<QString>("c2VhbGVk");
    }
    void missingCardDataSendsNothing() {
        QFETCH(std::optional<QString>, general);
        QFETCH(std::optional<QString>, payment);
        TestProcessor processor;
        FiservTTPServices services(config());
        const auto result =
            wait(services.charge({QStringLiteral("r"), general, payment}, Decimal(5), QStringLiteral("USD"),
                                 QStringLiteral("T"), QStringLiteral("R"), QStringLiteral("1")));
        // The error has no reason, and the server received nothing.
        QCOMPARE(result.error(),
                 (FiservTTPRequestError{QStringLiteral("Payment Card data missing or corrupt."), std::nullopt}));
        QVERIFY(processor.server.requests().isEmpty());
    }

    // The test environments take any host a setting gives; production, the
    // release mode's, only an https one.
    void environmentChoosesTheHost() {
        TestProcessor processor;
        // Sandbox reaches the local server through the override that TestProcessor set.
        QCOMPARE(requestToken(FiservTTPServices(config(FiservTTPEnvironment::Sandbox))).value().accessToken,
                 QStringLiteral("reader-token-1"));
        // The test server's URL is not taken for production; the built-in https host stays.
        Setting::setOverride(QStringLiteral("fiserv_ttp_production_url"), processor.server.url().toString());
        QCOMPARE(FiservTTPServices::baseURL(FiservTTPEnvironment::Production), QUrl("https://prod.api.fiservapps.com"));
        Setting::setOverride(QStringLiteral("fiserv_ttp_production_url"),
                             QStringLiteral("https://processor.example/v2"));
        QCOMPARE(FiservTTPServices::baseURL(FiservTTPEnvironment::Production), QUrl("https://processor.example/v2"));
        Setting::setOverride(QStringLiteral("fiserv_ttp_production_url"), std::nullopt);
        // A CAT URL that does not parse makes the token request fail as Invalid URL.
        Setting::setOverride(QStringLiteral("fiserv_ttp_cat_url"), QStringLiteral("not a url"));
        QCOMPARE(requestToken(FiservTTPServices(config(FiservTTPEnvironment::Cat))).error().errorMessage,
                 QStringLiteral("Invalid URL"));
        // Cleared so that later tests get the default CAT host.
        Setting::setOverride(QStringLiteral("fiserv_ttp_cat_url"), std::nullopt);
    }

    void missingBodyIsNotSent() {
        TestProcessor processor;
        FiservTTPServices services(config());
        // Passing no body at all, as opposed to an empty one, is refused before anything is sent.
        const auto result = wait(services.requestToken(services.tokenEndpoint, std::nullopt));
        QCOMPARE(result.error().errorMessage, QStringLiteral("Missing Body"));
        QVERIFY(processor.server.requests().isEmpty());
    }

    void secretHasNoPrintableForm() {
        const auto c = config();
        // The description names the secret field but never shows its value.
        QVERIFY(!c.description().contains(TestProcessor::secret));
        QVERIFY(c.description().contains(QStringLiteral("secretKey: <redacted>")));
        // The description ends with the terminal profile id that testProcessorConfig sets.
        QVERIFY(c.description().endsWith(QStringLiteral("terminalProfileId: \"profile-1\")")));
        QString debug;
        // Streaming the Secret itself into QDebug must not reveal it either.
        QDebug(&debug) << c.secretKey;
        QVERIFY(!debug.contains(TestProcessor::secret));
    }
};

// Runs without a GUI application.
QTEST_GUILESS_MAIN(ServicesTest)
#include "ServicesTest.moc"
