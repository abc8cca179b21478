/*
 * Checks the analytics layer against a local test server that stands in for the batch endpoint:
 * the JSON batches and identity sent by the shared Analytics wrapper, the properties it builds for
 * single events, the notifications it posts, and the AnalyticsClient's delivery bounds and logging
 * when it has no endpoint. initTestCase must run first, because it routes the server and points
 * the endpoint and write key settings at it before the shared wrapper is first used. Received
 * batch bodies pile up in batches for the whole run, and waitForEvent scans all of them, so checks
 * read the newest batch rather than a fixed index.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <Quillmark/Notifications.h>

#include "Architecture/Analytics/Analytics.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Core/Setting.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Platform/ContactlessReader/ContactlessReadError.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::Architecture::AnalyticsEvents;

namespace {

// One notification as the observer saw it: its name and a copy of its user info.
struct Posted {
    QString name;
    QVariantMap userInfo;
};

// Everything the wrapper posts while it lives.
struct Observer {
    // Members are built in declaration order, so posted exists before the subscription's callback
    // can append to it, and the subscription is destroyed before posted is.
    Observer()
        : subscription(NotificationCenter::defaultCenter().addObserver({}, [this](const Notification& n) {
              posted.append({n.name, n.userInfo});
          })) {}
    QList<Posted> posted;
    Subscription subscription;
};

// A cancelled contactless read as an underlying error: the reader's error domain, the
// readCancelled code, a readable message and no further detail.
UnderlyingError cancelledRead() {
    return {QString::fromLatin1(contactlessReadErrorDomain), static_cast<int>(ContactlessReadError::readCancelled),
            QStringLiteral("The read was cancelled."), std::nullopt};
}

} // namespace

class AnalyticsTest : public QObject {
    Q_OBJECT

    Test::TestServer server;
    // Parsed body of every POST to /v1/batch over the whole run; it is never cleared, so later
    // tests also see earlier batches.
    QList<QJsonObject> batches;

    // Polls until some message in any batch received so far carries the given event name, or
    // returns false after the shared event time-out; because old batches count too, a name sent by
    // an earlier test matches at once.
    bool waitForEvent(const QString& name) {
        return QTest::qWaitFor(
            [&] {
                for (const auto& batch : batches) {
                    for (const auto& message : batch.value("batch").toArray()) {
                        if (message.toObject().value("event").toString() == name) return true;
                    }
                }
                return false;
            },
            Test::eventTimeoutMs);
    }

private slots:
    void initTestCase() {
        // Each batch request is parsed and recorded, then answered with status 200 and an empty
        // JSON object.
        server.route("POST", "/v1/batch", [this](const Test::TestServer::Request& r) {
            batches.append(QJsonDocument::fromJson(r.body).object());
            return Test::TestServer::Reply(200, "{}");
        });
        // The shared wrapper reads its endpoint and key from the settings when first used.
        Test::detectPrereleaseBuild();
        // The endpoint is this server's own batch route, so whatever the wrapper sends lands in
        // batches; the write key is a fixed test value that is checked in the authorization header
        // below.
        Setting::setOverride(QStringLiteral("analyticsEndpoint"), server.url(QStringLiteral("/v1/batch")).toString());
        Setting::setOverride(QStringLiteral("analyticsWriteKey"), QStringLiteral("TEST-WRITE-KEY"));
    }

    // Events go out at once as JSON batches with their properties and the identity.
    void eventsReachTheService() {
        auto& analytics = Analytics::shared();
        // reset drops any identity, so this first event must carry no userId at either level.
        analytics.reset();
        analytics.track(TappedCharge{Decimal::literal("12.50")});
        QVERIFY(waitForEvent("[Tap To Pay] Tapped Charge"));
        const auto* first = &batches.last();
        const auto charge = first->value("batch").toArray().last().toObject();
        QVERIFY(!charge.contains("userId"));
        QVERIFY(!charge.value("properties").toObject().contains("userId"));
        // The amount 12.50 comes back as the JSON number 12.5.
        QCOMPARE(charge.value("properties").toObject().value("amount").toDouble(), 12.5);
        QVERIFY(charge.value("properties").toObject().value("connectivity").isObject());
        // HTTP Basic authentication with the write key as user name and an empty password, so the
        // encoded text is the key followed by a colon.
        QCOMPARE(server.requests().last().header("authorization"),
                 QString("Basic " + QByteArray("TEST-WRITE-KEY:").toBase64()));

        // After identify, each event carries the user ID both at the top level and among its
        // properties, next to the email, environment name and screen checked below.
        analytics.identify(QStringLiteral("42"), Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                           QStringLiteral("m@example.com"));
        analytics.track(SomethingWentWrong{QStringLiteral("LoadingScreen")});
        QVERIFY(waitForEvent("[Tap To Pay] Something Went Wrong"));
        const auto wrong = batches.last().value("batch").toArray().last().toObject();
        const auto properties = wrong.value("properties").toObject();
        QCOMPARE(wrong.value("userId").toString(), QStringLiteral("42"));
        QCOMPARE(properties.value("userId").toString(), QStringLiteral("42"));
        QCOMPARE(properties.value("email").toString(), QStringLiteral("m@example.com"));
        QCOMPARE(properties.value("environment").toString(), QStringLiteral("staging"));
        QCOMPARE(properties.value("screen").toString(), QStringLiteral("LoadingScreen"));

        // A second reset removes the identity again, which is seen through properties without
        // sending anything.
        analytics.reset();
        QVERIFY(!analytics.properties(TappedCallUs{}).contains("userId"));
    }

    void properties_data() {
        // Each row is only an index into the switch below, which builds its own event and runs its
        // own checks.
        QTest::addColumn<int>("row");
        QTest::newRow("percentage tip") << 0;
        QTest::newRow("tip rounds up") << 1;
        QTest::newRow("express decline without message") << 2;
        QTest::newRow("screen without duration") << 3;
        QTest::newRow("internal error") << 4;
    }
    void properties() {
        QFETCH(int, row);
        // properties builds the JSON an event would carry without tracking it, so no batch is
        // posted.
        Analytics& analytics = Analytics::shared();
        QJsonObject p;
        switch (row) {
        case 0:
            p = analytics.properties(
                AddedTip{Decimal::literal("10.00"), TipAmount::percentage(Decimal::literal("0.155"))});
            // Percentage tip on 10.00: 10.00 × 0.155 = 1.55, total 11.55, with the kind and the
            // raw rate kept as well.
            QCOMPARE(Decimal::fromJson(p.value("tip")), Decimal::literal("1.55"));
            QCOMPARE(Decimal::fromJson(p.value("total")), Decimal::literal("11.55"));
            QCOMPARE(p.value("kind").toString(), QStringLiteral("percentage"));
            QCOMPARE(Decimal::fromJson(p.value("value")), Decimal::literal("0.155"));
            break;
        case 1:
            p = analytics.properties(
                AddedTip{Decimal::literal("10.00"), TipAmount::percentage(Decimal::literal("0.15501"))});
            // 10.00 × 0.15501 = 1.5501, which goes up to 1.56 rather than down to 1.55.
            QCOMPARE(Decimal::fromJson(p.value("tip")), Decimal::literal("1.56"));
            break;
        case 2:
            p = analytics.properties(TransactionDeclined{ProcessorResponseCode::express(ExpressResponseCode::decline)});
            // The decline code has no message, so the message is an empty string; the properties
            // still carry a logs key.
            QCOMPARE(p.value("message").toString(), QString());
            QCOMPARE(p.value("code").toInt(), 20);
            QCOMPARE(p.value("processor").toString(), QStringLiteral("worldpay"));
            QVERIFY(p.contains("logs"));
            break;
        case 3:
            p = analytics.properties(ViewedScreen{TrackedScreen::of(TrackedScreen::Kind::settings), std::nullopt});
            QCOMPARE(p.value("screen").toString(), QStringLiteral("Settings"));
            // A missing duration leaves the key out rather than writing a null.
            QVERIFY(!p.contains("duration"));
            break;
        case 4: {
            // This line is logged just before the properties are built, so it must be the last of
            // the at most ten log lines they carry; its text follows a prefix that ends in "] ".
            Log::shared().log(QStringLiteral("a line just before the error"));
            p = analytics.properties(
                InternalError{AnalyticsError::from(QStringLiteral("Failed"), QStringLiteral("failed(1)")),
                              QStringLiteral("Sources/Architecture/TapToPay/TapToPayDomain.cpp"), 12});
            // The location joins the given file and line with a colon.
            QCOMPARE(p.value("location").toString(),
                     QStringLiteral("Sources/Architecture/TapToPay/TapToPayDomain.cpp:12"));
            const QStringList logs = p.value("logs").toString().split('\n');
            QVERIFY(logs.size() <= 10);
            QVERIFY(logs.last().endsWith(QStringLiteral("] a line just before the error")));
            break;
        }
        }
    }

    void notifications() {
        // Notifications are posted synchronously: both are counted as soon as track returns, in
        // the order they were tracked.
        Observer observer;
        auto& analytics = Analytics::shared();
        analytics.track(TappedSendAnotherReceipt{ReceiptContactInfo::email(QStringLiteral("a@b.co"))});
        analytics.track(TappedRefund{});
        QCOMPARE(observer.posted.size(), 2);
        QCOMPARE(observer.posted[0].name, Notifications::tappedSendAnotherReceipt());
        // A receipt sent by email posts its contact type as "email"; a refund tap posts with no
        // user info.
        QCOMPARE(observer.posted[0].userInfo.value("type").toString(), QStringLiteral("email"));
        QCOMPARE(observer.posted[1].name, Notifications::tappedRefundPayment());
        QVERIFY(observer.posted[1].userInfo.isEmpty());
    }

    // A cancelled card read is the payer's choice: reported as such, never as a fault.
    void cancelledReads() {
        Observer observer;
        auto& analytics = Analytics::shared();
        // The cancelled read reaches the wrapper as a processor error inside an API error, and is
        // posted only as readCancelled with no user info.
        analytics.track(
            InternalError{AnalyticsError::from(APIError::processor(ProcessorError::underlying(cancelledRead()))),
                          QStringLiteral("file"), 1});
        QCOMPARE(observer.posted.size(), 1);
        QCOMPARE(observer.posted[0].name, Notifications::readCancelled());
        QVERIFY(observer.posted[0].userInfo.isEmpty());
        // The same cancellation given directly, not wrapped in an API error, posts nothing more.
        analytics.track(InternalError{AnalyticsError::from(cancelledRead()), QStringLiteral("file"), 2});
        QCOMPARE(observer.posted.size(), 1);
    }

    // The kit's client delivers through the request pipeline, under its bounds, whatever the
    // analytics host does: its time-out ends a silent host's deliveries, no more than six of
    // which were ever sent at once and none after its time; an endless answer ends at the size
    // limit, the time-out far off; a redirect is an answer, not followed.
    void deliveriesKeepToThePipelinesBounds_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("deliveries");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Silent host: each reply is held for 600 000 ms against a 500 ms time-out, and eight
        // deliveries are started, more than the at most six that may reach the host.
        QTest::newRow("silent") << "silent" << 500 << 8 << 0 << "The request timed out";
        // Endless host: the body streams without end and the time-out is 600 000 ms, so only the
        // 65536-byte limit can end the delivery.
        QTest::newRow("answering without end")
            << "endless" << 600'000 << 1 << 0 << "The answer is larger than 65536 bytes.";
        // Redirect: the 307 is the delivery's end status with an empty error, and the target
        // server must get no request.
        QTest::newRow("redirecting elsewhere") << "redirect" << 600'000 << 1 << 307 << "";
    }
    void deliveriesKeepToThePipelinesBounds() {
        QFETCH(QString, host);
        QFETCH(int, timeoutMs);
        QFETCH(int, deliveries);
        QFETCH(int, status);
        QFETCH(QString, error);
        Test::TestServer analyticsHost;
        Test::TestServer elsewhere;
        analyticsHost.route("POST", "/v1/batch", [&](const Test::TestServer::Request&) {
            Test::TestServer::Reply reply(200, "{}");
            if (host == "silent") reply.delayMs = 600'000;
            if (host == "endless") reply.endlessChunks = true;
            if (host == "redirect") {
                reply.status = 307;
                reply.headers = {{"Location", elsewhere.url(QStringLiteral("/v1/batch")).toEncoded()}};
            }
            return reply;
        });
        elsewhere.route("POST", "/v1/batch",
                        [](const Test::TestServer::Request&) { return Test::TestServer::Reply(200, "{}"); });
        // sharedClientConfiguration reads the bounds from settings, so they are overridden only
        // for that call and cleared at once; the copied configuration keeps the values and later
        // tests do not see them.
        Setting::setOverride(QStringLiteral("analytics_timeout_ms"), QString::number(timeoutMs));
        Setting::setOverride(QStringLiteral("analytics_max_response_bytes"), QStringLiteral("65536"));
        AnalyticsClient::Configuration configuration = Analytics::sharedClientConfiguration();
        Setting::setOverride(QStringLiteral("analytics_timeout_ms"), std::nullopt);
        Setting::setOverride(QStringLiteral("analytics_max_response_bytes"), std::nullopt);
        configuration.endpoint = analyticsHost.url(QStringLiteral("/v1/batch"));
        configuration.trackApplicationLifecycleEvents = false;
        // How each delivery ended, as the pipeline tells the client.
        auto ends = std::make_shared<QList<std::pair<int, QString>>>();
        // ends is shared between this test and the wrapped send that the client copies; the
        // original send is kept, and each end is recorded before it is passed on to the client's
        // own done callback.
        configuration.send = [pipeline = configuration.send, ends](QNetworkRequest request, QByteArray method,
                                                                   QByteArray body, auto done) {
            pipeline(std::move(request), std::move(method), std::move(body),
                     [ends, done](int status, const QString& error) {
                         ends->append({status, error});
                         done(status, error);
                     });
        };
        AnalyticsClient client(configuration);
        // Each track starts one delivery, so ends must reach exactly deliveries entries, all with
        // the row's status and error.
        for (int i = 0; i < deliveries; ++i) client.track(QStringLiteral("[Tap To Pay] Tapped Charge"), {});
        QTRY_COMPARE_WITH_TIMEOUT(ends->size(), deliveries, 30'000);
        for (const auto& [endStatus, endError] : *ends) {
            QCOMPARE(endStatus, status);
            QCOMPARE(endError, error);
        }
        QVERIFY(elsewhere.requests().isEmpty());
        // No more than six requests reached the host, however many deliveries were started.
        QVERIFY(analyticsHost.requests().size() <= 6);
        // For the silent and endless rows all of the host's connections must close within the
        // event time-out; the redirect row skips this check.
        if (host != "redirect") QTRY_COMPARE_WITH_TIMEOUT(analyticsHost.openConnections(), 0, Test::eventTimeoutMs);
    }

    // Without an endpoint the client only logs the names.
    void withoutEndpointOnlyLogs() {
        QStringList lines;
        // A default configuration has no endpoint, so the client only writes a log line through
        // the log hook.
        AnalyticsClient::Configuration configuration;
        configuration.trackApplicationLifecycleEvents = false;
        configuration.log = [&](const QString& line) { lines << line; };
        AnalyticsClient client(configuration);
        client.track(QStringLiteral("[Tap To Pay] Tapped Skip"), {});
        // Exactly one line, the event name after an "Analytics: " prefix; lifecycle tracking is
        // off, so nothing else is logged.
        QCOMPARE(lines, QStringList{QStringLiteral("Analytics: [Tap To Pay] Tapped Skip")});
    }
};

// Runs the slots under a QCoreApplication, whose event loop carries the test servers' traffic and
// the timed waits.
QTEST_GUILESS_MAIN(AnalyticsTest)
#include "AnalyticsTest.moc"
