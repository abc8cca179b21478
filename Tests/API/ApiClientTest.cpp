/*
 * Exercises the API client against a local test server. Each test routes canned replies on the
 * server, builds a client through makeClient, runs a call to its end and checks both the result
 * and the requests the server recorded. init runs before every test: it makes a fresh server,
 * resets the scripted login and points the base URL at the new server, with time-out and
 * size-limit overrides cleared. Data-driven tests pair a _data function that fills rows with a
 * test that fetches them; their int columns compare APIError kinds as integers, with -1 standing
 * for success.
 */
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <Quillmark/QM.h>

#include "API/QuillmarkAPI.h"
#include "ApiFixtures.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Core/Setting.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::API;
using Server = QM::Test::TestServer;

namespace {

// A fixed key, so the header it must fill and the log it must stay out of can both be checked
// against it.
const QString subscriptionKey = QStringLiteral("sub-key-0123456789");
// Upper-case UUID text that the expected paths and bodies carry; routes builds its QUuid from the
// lower-cased form.
const QString uuidText = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Asks for one resource decoded as T and blocks in ApiFixtures::wait until the task ends; the
// result holds the decoded T or the APIError.
template <class T>
Result<T, APIError> call(const std::shared_ptr<QuillmarkAPI>& api, Resource resource) {
    return ApiFixtures::wait(api->request<T>(std::move(resource)));
}

// The virtual-terminal route has no model of the kit; any "data" will do.
struct AnyData {
    // Accepts any value at any path, so a call decoded as AnyData succeeds whenever the envelope
    // around it decodes.
    static Result<AnyData, DecodingError> fromJson(Json::Value, const Json::Path&) {
        return Result<AnyData, DecodingError>::success({});
    }
};

// An empty or non-object body yields an empty QJsonObject, so comparisons against an expected body
// fail rather than crash.
QJsonObject bodyOf(const Server::Request& request) { return QJsonDocument::fromJson(request.body).object(); }

} // namespace

class ApiClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Server> server;
    // Scripted host login: tests set its token or failure text and read back the reasons it was
    // asked with. init resets it.
    ApiFixtures::ScriptedLogin login;

    // Every client uses the staging prerelease mode, the fixed key and the scripted login's
    // provider. `token` seeds the held bearer token; `throwExceptions` changes how statuses map to
    // errors (see statusCodes).
    std::shared_ptr<QuillmarkAPI> makeClient(std::optional<QString> token = std::nullopt,
                                             ResponseProvider provider = ResponseProvider::live(),
                                             bool throwExceptions = false) {
        // A test mode: only there may the backend be a plain-http local server.
        return QuillmarkAPI::make(subscriptionKey, Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                                  std::move(provider), throwExceptions, std::move(token), login.provider());
    }

    // Adds the /ttp/v3/ prefix that init's base URL carries. Every request to the route gets a
    // copy of the same reply.
    void answer(const QString& method, const QString& path, Server::Reply reply) {
        server->route(method, QStringLiteral("/ttp/v3/") + path, [reply](const Server::Request&) { return reply; });
    }

private slots:
    void init() {
        server = std::make_unique<Server>();
        login = {};
        // Every client made later in the test talks to this server's URL.
        Setting::setOverride(QStringLiteral("api_base_url"), server->url(QStringLiteral("/ttp/v3")).toString());
        // nullopt drops an override an earlier test set (a short time-out, a small size limit), so
        // each test starts from the defaults.
        Setting::setOverride(QStringLiteral("api_timeout_ms"), std::nullopt);
        Setting::setOverride(QStringLiteral("api_max_response_bytes"), std::nullopt);
    }

    // A successful login replaces the held old-token with the issued one, and later calls carry
    // it.
    void loginSendsCredentialAndKeepsToken() {
        answer("POST", "login", Server::Reply::json(ApiFixtures::envelope(ApiFixtures::loginSuccess("access-1"))));
        answer("GET", "status", Server::Reply::json(ApiFixtures::envelope(ApiFixtures::enabledStatus())));
        auto api = makeClient(QStringLiteral("old-token"));

        const auto result = ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::paymentLink));
        QVERIFY(result.isSuccess());
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("access-1"))));
        QCOMPARE(login.reasons, QList<LoginReason>{LoginReason::first});

        // value(0) yields an empty request when none was recorded, so the header checks below fail
        // instead of indexing past the end.
        const auto request = server->requestsTo("/ttp/v3/login").value(0);
        QCOMPARE(request.method, QStringLiteral("POST"));
        QCOMPARE(request.header("Ocp-Apim-Subscription-Key"), subscriptionKey);
        QCOMPARE(request.header("Accept"), QStringLiteral("application/json"));
        QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json"));
        QCOMPARE(request.header("User-Agent"), QM::userAgent());
        // The token login never carries a bearer token, even when one is held.
        QVERIFY(!request.headers.contains("authorization"));
        // The body carries the scripted login's credential and the entry point's display text.
        QCOMPARE(bodyOf(request), (QJsonObject{{"ssoPayload", "host-token"}, {"entryPoint", "Payment Link"}}));

        QVERIFY(call<Status>(api, Resource::status()).isSuccess());
        // The status call after login authenticates with the token the login answer issued.
        QCOMPARE(server->requestsTo("/ttp/v3/status").value(0).header("Authorization"),
                 QStringLiteral("Bearer access-1"));
    }

    // Rows whose outcome leaves the held token as it was. The provider row fails before sending,
    // so the server sees no request; the other rows reach it once.
    void loginOutcomesThatKeepTheToken_data() {
        QTest::addColumn<QString>("providerFailure");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("expectedKind"); // -1: success
        QTest::addColumn<int>("expectedRequests");
        // An empty answer is routed but never asked for.
        QTest::newRow("provider fails") << "no session" << QByteArray() << int(APIError::Kind::loginProvider) << 0;
        // A success that still issues no new token.
        QTest::newRow("needs enrollment")
            << QString() << ApiFixtures::envelope(ApiFixtures::needsEnrollment()) << -1 << 1;
        QTest::newRow("refused") << QString() << ApiFixtures::failedEnvelope(400) << int(APIError::Kind::response) << 1;
        // JSON cut off mid-object.
        QTest::newRow("unreadable") << QString() << QByteArray("{\"id\":") << int(APIError::Kind::decoding) << 1;
    }
    void loginOutcomesThatKeepTheToken() {
        QFETCH(QString, providerFailure);
        QFETCH(QByteArray, answer);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedRequests);
        // An empty failure text lets the scripted login succeed, so the call goes on to the
        // server.
        login.failure = providerFailure;
        // `this->` is needed because the fetched local named answer hides the member function.
        this->answer("POST", "login", Server::Reply::json(answer));
        auto api = makeClient(QStringLiteral("kept"));

        const auto result = ApiFixtures::wait(api->performLogin(LoginReason::retry, LoginEntryPoint::tapToPay));
        // Maps success to -1, so one integer column covers success and every error kind.
        QCOMPARE(result.isSuccess() ? -1 : int(result.error().kind()), expectedKind);
        if (expectedKind == int(APIError::Kind::loginProvider))
            QCOMPARE(result.error().loginProviderError()->localizedDescription, providerFailure);
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("kept"))));
        QCOMPARE(server->requests().size(), expectedRequests);
    }

    // Without a token the call fails with missingSessionToken before any request leaves.
    void routeWithoutTokenSendsNothing() {
        auto api = makeClient();
        const auto result = call<Status>(api, Resource::status());
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error(), APIError::missingSessionToken());
        QVERIFY(server->requests().isEmpty());
    }

    // Every route: method, path, body and decoded answer.
    void routes_data() {
        // Each row names a route, its HTTP method, its path under /ttp/v3/ and the exact JSON body
        // it must send; an empty object means no body at all.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject none;
        QTest::newRow("receipt") << "receipt"
                                 << "POST"
                                 << "transactions/" + uuidText + "/receipt"
                                 << QJsonObject{{"EmailAddress", "p@example.com"}, {"UUID", uuidText}};
        // A tip of Decimal(0) goes out as 0, while the absent sales tax leaves no key.
        QTest::newRow("create") << "createTransaction"
                                << "POST"
                                << "transactions" << QJsonObject{{"amount", 12.34}, {"tipAmount", 0}, {"type", "Sale"}};
        // The cvv, wrapped in Secret, still goes out as plain text in the body; the two absent
        // optionals leave no keys.
        QTest::newRow("direct") << "createDirectPaymentTransaction"
                                << "POST"
                                << "transactions/direct-payment"
                                << QJsonObject{{"amount", 5},       {"cardRef", "ref"},     {"cvv", "123"},
                                               {"expMonth", "01"},  {"expYear", "30"},      {"kountSessionId", "k"},
                                               {"nameOnCard", "N"}, {"postalCode", "12345"}};
        QTest::newRow("sync") << "syncTransaction"
                              << "PUT"
                              << "transactions/" + uuidText
                              << QJsonObject{{"transactionId", "T-9"}, {"uuid", uuidText}};
        QTest::newRow("cancel") << "cancelTransaction"
                                << "PUT"
                                << "transactions/" + uuidText + "/cancel" << none;
        QTest::newRow("refund") << "refundTransaction"
                                << "PUT"
                                << "transactions/" + uuidText + "/refund" << none;
        // The Decimal 0.06 must go out as the JSON number 0.06, nested under settings.
        QTest::newRow("settings")
            << "updateSettings"
            << "PUT"
            << "settings"
            << QJsonObject{{"settings", QJsonObject{{"salesTaxSettings",
                                                     QJsonObject{{"salesTaxEnabled", false}, {"salesTaxRate", 0.06}}},
                                                    {"tipSettings", QJsonObject{{"allowCustomTips", true},
                                                                                {"isEnabled", true},
                                                                                {"tipPercentages", QJsonArray{}}}}}}};
        QTest::newRow("status") << "status"
                                << "GET"
                                << "status" << none;
        QTest::newRow("transactions") << "transactions"
                                      << "GET"
                                      << "transactions" << none;
        QTest::newRow("virtual terminal") << "virtualTerminalURL"
                                          << "GET"
                                          << "urls/virtual-terminal" << none;
    }
    void routes() {
        QFETCH(QString, route);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // The caller's uuid is lower case; the path carries the canonical upper-case text.
        const QUuid uuid(uuidText.toLower());
        // The answer's data is a transaction unless the route needs the status object, a list or
        // the create response below.
        const QJsonObject transaction = ApiFixtures::transaction();
        QJsonValue data = transaction;
        if (route == "status") data = ApiFixtures::enabledStatus();
        if (route == "transactions")
            data =
                QJsonArray{transaction, ApiFixtures::transaction(QUuid::createUuid().toString(QUuid::WithoutBraces))};
        if (route == "createTransaction")
            data = QJsonObject{{"uuid", uuidText}, {"referenceNumber", 1234}, {"ticketNumber", 5678}};
        answer(method, path, Server::Reply::json(ApiFixtures::envelope(data)));
        auto api = makeClient(QStringLiteral("tok"));

        bool decoded = false;
        if (route == "receipt") {
            decoded = call<Transaction>(api, Resource::receipt({uuid, ReceiptContactInfo::email("p@example.com")}))
                          .isSuccess();
        } else if (route == "createTransaction") {
            const auto r = call<CreateTransactionResponse>(
                api, Resource::createTransaction(
                         {Decimal::literal("12.34"), Decimal(0), std::nullopt, Transaction::TransactionType::sale}));
            decoded = r.isSuccess() && r.value().referenceNumber == "1234" && r.value().ticketNumber == "5678";
        } else if (route == "createDirectPaymentTransaction") {
            // Fields in declaration order: amount, two absent optionals, card reference, name,
            // expiry month and year, cvv, postal code, session id.
            CreateDirectPaymentTransactionRequest request{Decimal(5), std::nullopt, std::nullopt,  "ref",   "N",
                                                          "01",       "30",         Secret("123"), "12345", "k"};
            decoded = call<Transaction>(api, Resource::createDirectPaymentTransaction(request)).isSuccess();
        } else if (route == "syncTransaction") {
            decoded = call<Transaction>(api, Resource::syncTransaction({uuid, "T-9", std::nullopt})).isSuccess();
        } else if (route == "cancelTransaction") {
            decoded = call<Transaction>(api, Resource::cancelTransaction(uuid)).isSuccess();
        } else if (route == "refundTransaction") {
            decoded = call<Transaction>(api, Resource::refundTransaction(uuid)).isSuccess();
        } else if (route == "updateSettings") {
            // Tip settings (custom tips allowed, enabled, no percentages), then tax settings
            // (disabled, rate 0.06); updateSettings' answer is decoded as a Transaction.
            LoginSettings settings{{true, true, {}}, {false, Decimal::literal("0.06")}};
            decoded = call<Transaction>(api, Resource::updateSettings({settings})).isSuccess();
        } else if (route == "status") {
            const auto r = call<Status>(api, Resource::status());
            decoded = r.isSuccess() && r.value().kind() == Status::Kind::enabled;
        } else if (route == "virtualTerminalURL") {
            decoded = call<AnyData>(api, Resource::virtualTerminalURL()).isSuccess();
        } else if (route == "transactions") {
            const auto r = call<QList<Transaction>>(api, Resource::transactions());
            decoded = r.isSuccess() && r.value().size() == 2;
        }
        QVERIFY(decoded);
        // Exactly one request, so a route must never retry or add a login on its own.
        QCOMPARE(server->requests().size(), 1);
        const auto request = server->requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, "/ttp/v3/" + path);
        QCOMPARE(request.header("Authorization"), QStringLiteral("Bearer tok"));
        // A route without a body sends zero bytes, not "{}".
        if (body.isEmpty()) QVERIFY(request.body.isEmpty());
        else QCOMPARE(bodyOf(request), body);
    }

    // Decimals go out with exact digits: 12.34 stays 12.34 and 0.10 is written 0.1. An absent tip
    // leaves no key at all, unlike the zero tip in routes.
    void exactAmountsOnTheWire() {
        answer("POST", "transactions",
               Server::Reply::json(ApiFixtures::envelope(
                   QJsonObject{{"uuid", uuidText}, {"referenceNumber", 1}, {"ticketNumber", 2}})));
        auto api = makeClient(QStringLiteral("tok"));
        call<CreateTransactionResponse>(
            api, Resource::createTransaction({Decimal::literal("12.34"), std::nullopt, Decimal::literal("0.10"),
                                              Transaction::TransactionType::sale}));
        const QByteArray body = server->requests().value(0).body;
        QVERIFY2(body.contains("\"amount\":12.34") && body.contains("\"salesTaxAmount\":0.1"), body.constData());
        QVERIFY(!body.contains("tipAmount"));
    }

    // With backendMocked the login goes to login/mock, while other routes keep their normal paths.
    void backendMockedChangesOnlyTheLoginPath() {
        answer("POST", "login/mock", Server::Reply::json(ApiFixtures::envelope(ApiFixtures::loginSuccess("m"))));
        answer("GET", "status", Server::Reply::json(ApiFixtures::envelope(ApiFixtures::enabledStatus())));
        auto api = makeClient(std::nullopt, ResponseProvider::backendMocked());
        QVERIFY(ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay)).isSuccess());
        QVERIFY(call<Status>(api, Resource::status()).isSuccess());
        QCOMPARE(server->requests().value(0).path, QStringLiteral("/ttp/v3/login/mock"));
        QCOMPARE(server->requests().value(1).path, QStringLiteral("/ttp/v3/status"));
    }

    // Only a header of exactly two words, the first being Basic in that case, renews the token.
    // Leading, trailing and repeated spaces are allowed, and the status does not matter.
    void renewalHeader_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expectedToken");
        QTest::newRow("basic") << QByteArray("Basic fresh") << 200 << "fresh";
        QTest::newRow("basic on 401") << QByteArray("Basic fresh") << 401 << "fresh";
        QTest::newRow("extra spaces") << QByteArray("  Basic   fresh ") << 200 << "fresh";
        // Rows keeping "old": a wrong scheme, a third word, no token word, and a lower-case
        // scheme.
        QTest::newRow("bearer word") << QByteArray("Bearer fresh") << 200 << "old";
        QTest::newRow("three words") << QByteArray("Basic fresh more") << 200 << "old";
        QTest::newRow("one word") << QByteArray("Basic") << 200 << "old";
        QTest::newRow("lower case") << QByteArray("basic fresh") << 200 << "old";
    }
    void renewalHeader() {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        QFETCH(QString, expectedToken);
        // The row's status, so the 401 row shows renewal also happens on a refused answer.
        Server::Reply reply = Server::Reply::json(ApiFixtures::envelope(ApiFixtures::enabledStatus()), status);
        reply.headers.append({"AuthenticationHeaderValue", header});
        answer("GET", "status", reply);
        // throwExceptions is on, and renewal still happens in the 401 row.
        auto api = makeClient(QStringLiteral("old"), ResponseProvider::live(), true);
        // Counts entries before the call, so only lines this call logged are examined.
        const qsizetype logged = Log::shared().entries().size();
        call<Status>(api, Resource::status());
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(expectedToken)));
        // A refused header is reported through the log, never with the token in it.
        QString lines;
        for (const auto& entry : Log::shared().entries().mid(logged)) lines += entry.line;
        // The refusal line appears exactly in the rows where the token stayed old.
        QCOMPARE(lines.contains("*** AuthenticationHeaderValue: bad header format"), expectedToken == "old");
        QVERIFY(!lines.contains("fresh"));
    }

    void statusCodes_data() {
        QTest::addColumn<bool>("throwExceptions");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedKind"); // -1: success
        const QByteArray ok = ApiFixtures::envelope(ApiFixtures::enabledStatus());
        // With throwExceptions off, a 401's failed envelope is a response error and a 401's empty
        // body a decoding error.
        QTest::newRow("401 failed envelope")
            << false << 401 << ApiFixtures::failedEnvelope(401) << int(APIError::Kind::response);
        QTest::newRow("401 empty body") << false << 401 << QByteArray() << int(APIError::Kind::decoding);
        // With it on, 401 and 403 take their own kinds even over a success envelope; with it off a
        // 403 carrying one succeeds.
        QTest::newRow("401 thrown") << true << 401 << ok << int(APIError::Kind::notAuthorized);
        QTest::newRow("403 thrown over success") << true << 403 << ok << int(APIError::Kind::forbidden);
        QTest::newRow("403 not thrown") << false << 403 << ok << -1;
        // A 500 is not among those statuses: its success envelope decodes, while an HTML body
        // fails decoding.
        QTest::newRow("500 success envelope") << true << 500 << ok << -1;
        QTest::newRow("500 html") << true << 500 << QByteArray("<html>oops</html>") << int(APIError::Kind::decoding);
    }
    void statusCodes() {
        QFETCH(bool, throwExceptions);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedKind);
        answer("GET", "status", Server::Reply::json(body, status));
        auto api = makeClient(QStringLiteral("tok"), ResponseProvider::live(), throwExceptions);
        const auto result = call<Status>(api, Resource::status());
        QCOMPARE(result.isSuccess() ? -1 : int(result.error().kind()), expectedKind);
    }

    // Whatever the server does, the caller gets the outcome the pipeline names, never a crash.
    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expectedKind");
        // Transport failures come back as network errors; bodies that are not a usable envelope
        // come back as decoding errors.
        QTest::newRow("timeout") << "timeout" << int(APIError::Kind::network);
        QTest::newRow("dropped") << "drop" << int(APIError::Kind::network);
        QTest::newRow("truncated") << "truncate" << int(APIError::Kind::network);
        QTest::newRow("malformed json") << "malformed" << int(APIError::Kind::decoding);
        QTest::newRow("wrong content type, html") << "html" << int(APIError::Kind::decoding);
        // A JSON body labelled text/plain still decodes, unlike the HTML one.
        QTest::newRow("wrong content type, json text") << "textplain" << -1;
        QTest::newRow("too large") << "huge" << int(APIError::Kind::decoding);
        // A date without fractional seconds ends as an unknown error whose description quotes the
        // date.
        QTest::newRow("date without fraction") << "date" << int(APIError::Kind::unknown);
        QTest::newRow("success without data") << "nodata" << int(APIError::Kind::decoding);
        QTest::newRow("unknown result") << "result" << int(APIError::Kind::decoding);
        // No route is set, so the server's 404 answer is what fails decoding.
        QTest::newRow("no route (404)") << "404" << int(APIError::Kind::decoding);
        QTest::newRow("refused connection") << "refused" << int(APIError::Kind::network);
    }
    void faults() {
        QFETCH(QString, fault);
        QFETCH(int, expectedKind);
        const QByteArray ok = ApiFixtures::envelope(ApiFixtures::enabledStatus());
        Server::Reply reply = Server::Reply::json(ok);
        if (fault == "timeout") {
            // The server never answers while the test runs: only the time-out can end it.
            Setting::setOverride(QStringLiteral("api_timeout_ms"), QStringLiteral("200"));
            reply.delayMs = 600'000;
        }
        if (fault == "drop") reply.drop = true;
        // The connection closes after 20 bytes of the body.
        if (fault == "truncate") reply.truncateAt = 20;
        if (fault == "malformed") reply.body = "{\"id\": \"id\", ";
        if (fault == "html") {
            reply.contentType = "text/html";
            reply.body = "<html><body>Gateway</body></html>";
        }
        if (fault == "textplain") reply.contentType = "text/plain";
        if (fault == "huge") {
            // A 1000-byte limit against a description of 5000 characters.
            Setting::setOverride(QStringLiteral("api_max_response_bytes"), QStringLiteral("1000"));
            reply.body = ApiFixtures::envelope(QJsonObject{
                {"kind", "NotEnabled"}, {"status", QJsonObject{{"presentableDescription", QString(5000, 'x')}}}});
        }
        if (fault == "date") reply.body = ApiFixtures::envelope(ApiFixtures::enabledStatus(), "2024-05-01T12:34:56Z");
        if (fault == "nodata")
            reply.body = "{\"id\":\"id\",\"date\":\"2024-05-01T12:34:56.789Z\",\"result\":\"Success\"}";
        // The lower-cased result value is one the decoder does not know.
        if (fault == "result") reply.body = QByteArray(ok).replace("\"Success\"", "\"success\"");
        if (fault != "404") answer("GET", "status", reply);
        // Destroys the server after noting its URL, so the call goes to a port whose server is
        // gone.
        if (fault == "refused") {
            const QUrl url = server->url(QStringLiteral("/ttp/v3"));
            server.reset();
            Setting::setOverride(QStringLiteral("api_base_url"), url.toString());
        }
        auto api = makeClient(QStringLiteral("tok"));
        const auto result = call<Status>(api, Resource::status());
        QCOMPARE(result.isSuccess() ? -1 : int(result.error().kind()), expectedKind);
        // The time-out is reported as Qt's TimeoutError, not as a drop or refusal.
        if (fault == "timeout") QCOMPARE(result.error().networkError()->code, QNetworkReply::TimeoutError);
        if (fault == "date")
            QVERIFY(result.error().unknownError()->localizedDescription.contains("2024-05-01T12:34:56Z"));
    }

    // However the server sends, a request ends by its time-out counted from its start, and an
    // answer without a length is refused once it passes the size limit. Only one limit is within
    // reach in each case: the trickle stays far under the size limit and would last far beyond
    // the time-out, and the endless body meets a time-out far off.
    void requestsEndWithinTheirTimeAndSize_data() {
        QTest::addColumn<bool>("endless");
        QTest::newRow("a body trickled a byte at a time") << false;
        QTest::newRow("an endless chunked body") << true;
    }
    void requestsEndWithinTheirTimeAndSize() {
        QFETCH(bool, endless);
        // Trailing blanks keep the envelope valid and make the trickle last over forty seconds.
        Server::Reply reply =
            Server::Reply::json(ApiFixtures::envelope(ApiFixtures::enabledStatus()) + QByteArray(2000, ' '));
        // The endless case sends chunks with no delay under a 600 s time-out, so only the
        // 1048576-byte limit can stop it.
        reply.trickleMs = endless ? 0 : 20;
        reply.endlessChunks = endless;
        answer("GET", "status", reply);
        Setting::setOverride(QStringLiteral("api_timeout_ms"),
                             endless ? QStringLiteral("600000") : QStringLiteral("1000"));
        Setting::setOverride(QStringLiteral("api_max_response_bytes"), QStringLiteral("1048576"));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto result = call<Status>(makeClient(QStringLiteral("tok")), Resource::status());
        QVERIFY(!result.isSuccess());
        if (endless) {
            QCOMPARE(result.error().kind(), APIError::Kind::decoding);
            QVERIFY(result.error().decodingError()->description().contains("larger than 1048576 bytes"));
        } else {
            QCOMPARE(result.error().kind(), APIError::Kind::network);
            QCOMPARE(result.error().networkError()->code, QNetworkReply::TimeoutError);
            // Well under the 40 s the trickle needs, so the call could not have waited for the
            // whole body.
            QVERIFY2(elapsed.elapsed() < 30'000, qPrintable(QString::number(elapsed.elapsed())));
        }
    }

    // A dropped connection is one network error, never a second request; a
    // redirect is an answer like any other status, never followed.
    void requestsGoOutOnceToTheirOwnHost_data() {
        QTest::addColumn<QString>("route");
        // Four routes, each with one dropped row and four redirect rows: 20 rows in all.
        QTest::addColumn<int>("fault"); // 0: drop the connection after reading; else a redirect status
        for (const char* route : {"create", "cancel", "refund", "status"}) {
            QTest::addRow("%s dropped", route) << route << 0;
            for (int status : {301, 302, 307, 308}) QTest::addRow("%s %d", route, status) << route << status;
        }
    }
    void requestsGoOutOnceToTheirOwnHost() {
        QFETCH(QString, route);
        QFETCH(int, fault);
        Server elsewhere;
        // A wildcard route answers every method and path under /ttp/v3/. Each reply has the row's
        // status, an empty body and a Location on the second server at the same path; status 0
        // with drop closes the connection instead.
        server->route("*", "/ttp/v3/*", [&](const Server::Request& request) {
            Server::Reply reply(fault, "");
            reply.drop = fault == 0;
            reply.headers = {{"Location", elsewhere.url(request.path).toString().toUtf8()}};
            return reply;
        });
        const QUuid uuid(uuidText);
        auto api = makeClient(QStringLiteral("tok"));
        std::optional<APIError> error;
        // Keeps the error of whichever result type the route decodes into.
        const auto keep = [&](const auto& result) {
            if (!result.isSuccess()) error = result.error();
        };
        if (route == "create")
            keep(call<CreateTransactionResponse>(
                api, Resource::createTransaction(
                         {Decimal::literal("12.34"), Decimal(0), std::nullopt, Transaction::TransactionType::sale})));
        if (route == "cancel") keep(call<Transaction>(api, Resource::cancelTransaction(uuid)));
        if (route == "refund") keep(call<Transaction>(api, Resource::refundTransaction(uuid)));
        if (route == "status") keep(call<Status>(api, Resource::status()));
        QVERIFY(error);

        // One request to the first server and none to the second: no retry, no redirect followed.
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
        if (fault == 0) {
            QCOMPARE(error->kind(), APIError::Kind::network);
            QCOMPARE(error->networkError()->code, QNetworkReply::RemoteHostClosedError);
        } else {
            // The redirect's empty body is no envelope.
            QCOMPARE(error->kind(), APIError::Kind::decoding);
        }
    }

    // Removing isAdmin from data.status.user makes decoding fail, with a dotted path that starts
    // at the envelope's data key.
    void decodingErrorsNameTheKeyPath() {
        QJsonObject status = ApiFixtures::enabledStatus();
        QJsonObject inner = status["status"].toObject();
        QJsonObject user = inner["user"].toObject();
        user.remove("isAdmin");
        inner["user"] = user;
        status["status"] = inner;
        answer("GET", "status", Server::Reply::json(ApiFixtures::envelope(status)));
        const auto result = call<Status>(makeClient(QStringLiteral("tok")), Resource::status());
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().kind(), APIError::Kind::decoding);
        QCOMPARE(result.error().decodingError()->path, QStringLiteral("data.status.user.isAdmin"));
    }

    void foregroundRefreshLogsInWithTimerReason() {
        int logins = 0;
        // Each login's token names the host credential it was made with. The first answer is held
        // until the second has been taken, so the first answers last however busy the machine.
        const auto firstAnswer = std::make_shared<Server::Hold>();
        // Counts logins and names each token fg- plus the last character of the credential sent,
        // so host-1 gives fg-1 and host-2 gives fg-2.
        server->route("POST", "/ttp/v3/login", [&logins, firstAnswer](const Server::Request& request) {
            ++logins;
            const QString host = bodyOf(request)["ssoPayload"].toString();
            auto reply = Server::Reply::json(
                ApiFixtures::envelope(ApiFixtures::loginSuccess(QStringLiteral("fg-%1").arg(host.right(1)))));
            if (host.endsWith(u'1')) reply.hold = firstAnswer;
            return reply;
        });
        auto api = makeClient();
        // Without this call the notifications below would start no refresh.
        api->observeWillEnterForeground();
        // The credential changes between the two posts, so each refresh logs in with a different
        // one.
        login.token = QStringLiteral("host-1");
        NotificationCenter::defaultCenter().post(QuillmarkAPI::willEnterForegroundNotification());
        login.token = QStringLiteral("host-2");
        NotificationCenter::defaultCenter().post(QuillmarkAPI::willEnterForegroundNotification());
        // Both logins must reach the server while the first answer is still held.
        QTRY_COMPARE_WITH_TIMEOUT(logins, 2, Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("fg-2"))),
                                  Test::eventTimeoutMs);
        // The later login's token stays, though the earlier one answers after it. Each refresh holds
        // the client while it runs: both are over once the test alone holds it.
        firstAnswer->release();
        QTRY_COMPARE_WITH_TIMEOUT(api.use_count(), 1L, Test::eventTimeoutMs);
        QCOMPARE(api->bearerToken(), std::optional<Secret>(Secret(QStringLiteral("fg-2"))));
        // Both refreshes ask the host with the timer reason.
        QCOMPARE(login.reasons, (QList<LoginReason>{LoginReason::timer, LoginReason::timer}));
        QVERIFY(Log::shared().text().contains("API refreshing token via UIApplicationWillEnterForegroundNotification"));
        // A foreground refresh logs in with the Tap to Pay entry point.
        QCOMPARE(bodyOf(server->requests().first())["entryPoint"].toString(), QStringLiteral("Tap to Pay"));

        // An ended client no longer listens: it asks for no credential, and sends nothing.
        api.reset();
        NotificationCenter::defaultCenter().post(QuillmarkAPI::willEnterForegroundNotification());
        QCOMPARE(login.reasons.size(), 2);
        // Gives a stray login time to reach the server before the count is checked.
        QTest::qWait(100);
        QCOMPARE(logins, 2);
    }

    // A flow may drop its client while a call runs: the call still ends with its answer.
    void callOutlivesItsClient() {
        Server::Reply reply = Server::Reply::json(ApiFixtures::envelope(ApiFixtures::enabledStatus()));
        // A 50 ms delay keeps the request in flight when the client is reset.
        reply.delayMs = 50;
        answer("GET", "status", reply);
        auto api = makeClient(QStringLiteral("tok"));
        auto task = api->request<Status>(Resource::status());
        api.reset();
        // The moved task alone must carry the call to its answer.
        QVERIFY(ApiFixtures::wait(std::move(task)).isSuccess());
        QTest::qWait(10);
    }

    void secretsNeverReachTheLog() {
        answer("POST", "login",
               Server::Reply::json(ApiFixtures::envelope(ApiFixtures::loginSuccess("secret-access-token"))));
        // A 500 with a failed envelope makes the client log the error, which the check below
        // reads.
        answer("GET", "status", Server::Reply::json(ApiFixtures::failedEnvelope(500), 500));
        auto api = makeClient();
        ApiFixtures::wait(api->performLogin(LoginReason::first, LoginEntryPoint::tapToPay));
        call<Status>(api, Resource::status());
        const QString log = Log::shared().text();
        // The failure is logged with its route and status, while the access token, the
        // subscription key and the host credential stay out.
        QVERIFY(log.contains("status") && log.contains("500"));
        QVERIFY(!log.contains("secret-access-token"));
        QVERIFY(!log.contains(subscriptionKey));
        QVERIFY(!log.contains("host-token"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "ApiClientTest.moc"
