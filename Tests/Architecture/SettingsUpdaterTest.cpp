/*
 * Drives SettingsUpdater::submit against a local TestServer that answers the settings PUT with a
 * scripted status and body, then checks the outcome the completion callback reports. Each data row
 * pairs an HTTP status and raw body with the expected APIError kind, or with none for a saved
 * answer. The test points the api_base_url override at the server, builds a live API client in a
 * prerelease mode, submits empty LoginSettings, waits for the callback and then checks that
 * exactly one request reached the settings path.
 */
#include <QtTest>

#include "API/BackendClient.h"
#include "API/QuillmarkAPI.h"
#include "Architecture/TapToPay/SettingsUpdater.h"
#include "Core/Setting.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Architecture;
using QM::Test::TestServer;

// Registers the optional error kind as a metatype so addColumn and QFETCH can carry it through the
// data table.
Q_DECLARE_METATYPE(std::optional<QM::API::APIError::Kind>)

// The settings save over the wire: the backend's status and envelope say whether it took the
// settings; what a saved answer carries is not read.
class SettingsUpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void savedByStatusAndEnvelope_data() {
        using Kind = APIError::Kind;
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<Kind>>("error"); // none: saved
        // A refused envelope whose statusCode 400 and description "bad rate" are what the response
        // rows compare the reported ResponseError against.
        const QByteArray failed = R"({"id":"1","date":"2026-01-01T12:00:00.000Z","result":"Failed",)"
                                  R"("data":{"statusCode":400,"description":"bad rate"}})";
        QTest::newRow("saved, its data not read")
            << 200 << QByteArray(R"({"result":"Success","data":{"settings":{}}})") << std::optional<Kind>();
        QTest::newRow("saved, full envelope")
            << 200 << QByteArray(R"({"id":"1","date":"2026-01-01T12:00:00.000Z","result":"Success","data":null})")
            << std::optional<Kind>();
        // The same refusal is expected whether it comes under a 200 or under a 400 status, so the
        // envelope alone can make a failure.
        QTest::newRow("refused in the envelope") << 200 << failed << std::optional(Kind::response);
        QTest::newRow("refused with its status") << 400 << failed << std::optional(Kind::response);
        QTest::newRow("server error without an envelope")
            << 500 << QByteArray("<html>down</html>") << std::optional(Kind::unexpectedResponse);
        // A success envelope does not rescue a 503: a body under a 5xx is expected to be an
        // unexpected response whatever it says.
        QTest::newRow("success envelope under a server error")
            << 503 << QByteArray(R"({"result":"Success","data":{}})") << std::optional(Kind::unexpectedResponse);
        QTest::newRow("no envelope") << 200 << QByteArray(R"({"settings":{}})") << std::optional(Kind::decoding);
        // Empty or blank bodies under a 2xx status are expected to count as saved, with no
        // envelope to read.
        QTest::newRow("saved, no content") << 204 << QByteArray() << std::optional<Kind>();
        QTest::newRow("saved, an empty answer") << 200 << QByteArray() << std::optional<Kind>();
        QTest::newRow("saved, only blanks") << 201 << QByteArray(" \r\n") << std::optional<Kind>();
        QTest::newRow("server error without a body") << 500 << QByteArray() << std::optional(Kind::unexpectedResponse);
    }
    void savedByStatusAndEnvelope() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<APIError::Kind>, error);
        TestServer server;
        server.route("PUT", "/ttp/v3/settings",
                     [&](const TestServer::Request&) { return TestServer::Reply::json(body, status); });
        // Points the backend base URL at this test's local server; the client built next talks to
        // it.
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        // A test mode: only there may the backend be a plain-http local server.
        auto api = QuillmarkAPI::make(QStringLiteral("SUB-KEY"), Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                                      ResponseProvider::live(), true, QStringLiteral("token"),
                                      [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                          co_return Result<LoginCredential, QString>::success(LoginCredential{"t"});
                                      });
        auto updater = std::make_shared<SettingsUpdater>();
        std::optional<Result<Nothing, APIError>> reported;
        updater->submit(BackendClient::live(api), LoginSettings{},
                        [&](Result<Nothing, APIError> outcome) { reported = std::move(outcome); });
        // Spins the event loop until the reply reaches the callback, failing after the shared
        // event timeout.
        QTRY_VERIFY_WITH_TIMEOUT(reported.has_value(), Test::eventTimeoutMs);
        // Cleared before any check, because a failing comparison returns from the slot and would
        // otherwise leave the override set.
        Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt);
        QCOMPARE(server.requestsTo(QStringLiteral("/ttp/v3/settings")).size(), 1);
        if (!error) {
            // The description is only formatted when the outcome is a failure, since error() is
            // read only on that branch.
            QVERIFY2(reported->isSuccess(), reported->isSuccess() ? "" : qPrintable(reported->error().description()));
            return;
        }
        QVERIFY(!reported->isSuccess());
        QCOMPARE(reported->error().kind(), *error);
        // Only the response rows carry a failure envelope to decode, so only they are compared
        // with the exact status 400 and description from the body.
        if (*error == APIError::Kind::response)
            QCOMPARE(reported->error(),
                     APIError::response(ResponseError{400, QStringLiteral("bad rate"), std::nullopt}));
    }
};

QTEST_GUILESS_MAIN(SettingsUpdaterTest)
#include "SettingsUpdaterTest.moc"
