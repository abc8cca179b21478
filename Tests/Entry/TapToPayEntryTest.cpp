#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <Quillmark/QM.h>

#include "API/Processor/ProcessorResponseCode.h"
#include "Core/Defaults.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "Screens/TapToPay/UnsupportedScreen.h"
#include "API/ApiFixtures.h"
#include "Harness/EventTimeout.h"
#include "Harness/ReaderSimulator.h"
#include "Harness/TestServer.h"
#include "UI/TopViewController.h"

using namespace QM;
using namespace QM::Screens;
using Screens::TapToPayFlowController;

Q_DECLARE_METATYPE(QM::DismissalReason)

namespace {
struct Host {
    QWidget window;
    QList<DismissalReason> completions;
    QList<LoginReason> logins;

    Host() {
        window.resize(390, 760);
        window.show();
    }
    // What the kit showed on the window when each completion came.
    QList<QStringList> shownAtCompletion;

    Completion completion() {
        return [this](DismissalReason reason) {
            completions.append(reason);
            QStringList shown;
            for (auto* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    shown << QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') +
                                 child->objectName();
            shownAtCompletion << shown;
        };
    }
    LoginProvider loginProvider(QString credential = QStringLiteral("host-token")) {
        return [this, credential](LoginReason reason) -> QCoro::Task<Result<LoginCredential, QString>> {
            logins.append(reason);
            co_return Result<LoginCredential, QString>::success(LoginCredential{credential});
        };
    }
    UI::ViewController* presented() const {
        auto* top = UI::topViewController();
        return top ? top->presentedViewController() : nullptr;
    }
    TapToPayFlowController* flow() const { return qobject_cast<TapToPayFlowController*>(presented()); }
};

// A prerelease host: a second live flow would be fatal there, so these runs prove the slot frees.
Configuration cannedConfiguration() {
    Configuration configuration;
    configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
    configuration.responseProvider = ResponseProvider::stubs(Stubs::successes());
    return configuration;
}

QByteArray envelopeFailure(int status) {
    return QStringLiteral(
               R"({"id":"id","date":"2026-01-01T12:00:00.000Z","result":"Failed","data":{"statusCode":%1,"description":"no"}})")
        .arg(status)
        .toUtf8();
}

// A backend that logs in, creates the sale `uuid` and answers its sync with `syncStatus`, read
// at each sync so a test can change it on the way.
// The canned configuration on the live backend (the test's local server).
Configuration liveConfiguration() {
    Configuration configuration = cannedConfiguration();
    configuration.responseProvider = ResponseProvider::live();
    return configuration;
}

// A returning, onboarded merchant with a reader of the usual script, for one test: the next test
// starts as a merchant not yet onboarded, whatever way this one ends.
struct ReturningMerchant {
    ReturningMerchant() {
        defaults.setPreviouslyLaunched(true);
        defaults.setPreviouslyOnboarded(true);
        Test::readerSimulator().reset();
    }
    ~ReturningMerchant() { defaults.setPreviouslyOnboarded(false); }
    ReturningMerchant(const ReturningMerchant&) = delete;
    ReturningMerchant& operator=(const ReturningMerchant&) = delete;
    Defaults defaults = Defaults::standard();
};

void serveSales(Test::TestServer& server, const QString& uuid, const int& syncStatus) {
    server.route("POST", "/ttp/v3/login", [](const auto&) {
        return Test::TestServer::Reply::json(ApiFixtures::envelope(ApiFixtures::loginSuccess("ACCESS-TOKEN")));
    });
    server.route("POST", "/ttp/v3/transactions", [uuid](const auto&) {
        return Test::TestServer::Reply::json(
            ApiFixtures::envelope(QJsonObject{{"uuid", uuid}, {"referenceNumber", 1001}, {"ticketNumber", 77}}));
    });
    server.route("PUT", "/ttp/v3/transactions/*", [uuid, &syncStatus](const auto&) {
        return syncStatus == 200 ? Test::TestServer::Reply::json(ApiFixtures::envelope(ApiFixtures::transaction(uuid)))
                                 : Test::TestServer::Reply::json(envelopeFailure(syncStatus), syncStatus);
    });
    Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
}

// How the merchant, the host or the backend ends a flow.
enum class Closer { stop, closeButton, confirmedClose, refusedSync };

// The kit's pieces on the host's window: the screens and sheets it presents there (the
// window's own root controller, never shown, aside). The host's window has no widgets of its own.
QList<QWidget*> kitPiecesOn(const QWidget& window) {
    QList<QWidget*> pieces;
    for (auto* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != UI::topViewController()) pieces << child;
    return pieces;
}

// The one button of `name` that shows on the window; none when none or several do.
QPushButton* shownButton(const QWidget& window, const char* name) {
    QPushButton* shown = nullptr;
    for (auto* button : window.findChildren<QPushButton*>(QLatin1String(name))) {
        if (!button->isVisible()) continue;
        if (shown) return nullptr;
        shown = button;
    }
    return shown;
}

// Charges the card through the flow of `store`, whose sale the backend at `server` does not record,
// and presses Try Again `retries` times, each failing again: the approved sale's postsale shows.
void chargeWithFailedSyncs(const QWidget& window, const Test::TestServer& server, const QString& syncPath,
                           const std::shared_ptr<Screens::TapToPayStore>& store, int retries) {
    const auto postsaleShows = [&] {
        return store->state().navigation.stack().back().kind == Navigation::Configuration::Kind::postsale;
    };
    store->send(TapToPay::Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
    store->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::tapToPay});
    store->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
    for (int sync = 1;; ++sync) {
        QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo(syncPath).size() == sync && postsaleShows() &&
                                     shownButton(window, "messagePrimaryAction"),
                                 Test::eventTimeoutMs);
        QCOMPARE(store->state().postsaleState->failure, Architecture::Postsale::State::Failure::approvedButUnrecorded);
        if (sync > retries) return;
        QTest::mouseClick(shownButton(window, "messagePrimaryAction"), Qt::LeftButton); // Try Again
        QVERIFY(!postsaleShows());
    }
}

} // namespace

// Waits on the events for `expr`, as QTRY_VERIFY does, but a row that fails ends at the bound:
// QTRY_ then waits twice the bound again to report how long it would have taken, and two rows
// failed so run past QtTest's limit for the function, which ends the program there.
#define QM_WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Test::eventTimeoutMs), #expr)

Q_DECLARE_METATYPE(Closer)

class TapToPayEntryTest : public QObject {
    Q_OBJECT
    QTemporaryDir settings_;

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.4"));
        Setting::setOverride(QStringLiteral("reader_sdk_library"), QStringLiteral(QM_READER_SDK_PATH));
        // https, so that the flows started in a release mode take it too instead of the built-in host.
        Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                             QStringLiteral("https://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    }
    void init() { Defaults::standard().setPreviouslyLaunched(false); }
    void cleanup() {
        Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt);
        // A failed row may leave a live flow, or sheets of one, behind: they go now, so that the
        // next row starts alone and waits for nothing of this one.
        if (QTest::currentTestFailed()) {
            stop();
            for (auto* widget : QApplication::allWidgets())
                if (qobject_cast<TapToPayFlowController*>(widget)) widget->deleteLater();
        }
        QM_WAIT_FOR(!TapToPayFlowController::activeInstance());
    }

    void everyCloseReachesTheHostOnceWithItsReason_data() {
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<DismissalReason>("reason");
        QTest::newRow("user") << 0 << DismissalReason::userInitiated;
        QTest::newRow("stopped") << 0 << DismissalReason::stopped;
        QTest::newRow("not authorised") << 401 << DismissalReason::notAuthorized;
        QTest::newRow("forbidden") << 403 << DismissalReason::forbidden;
    }
    void everyCloseReachesTheHostOnceWithItsReason() {
        QFETCH(int, loginStatus);
        QFETCH(DismissalReason, reason);
        Host host;
        Test::TestServer server;
        Configuration configuration = cannedConfiguration();
        if (loginStatus) {
            server.route("POST", "/ttp/v3/*", [&](const auto&) {
                return Test::TestServer::Reply::json(envelopeFailure(loginStatus), loginStatus);
            });
            Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
            configuration.responseProvider = ResponseProvider::live();
            configuration.shouldCloseOnAPIError = true; // a refused login then closes the flow
            Defaults::standard().setPreviouslyLaunched(true);
        }
        // Twice in a row: the first flow's close frees its place for the second.
        for (int round = 0; round < 2; ++round) {
            host.completions.clear();
            startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
            QVERIFY(host.flow());
            QCOMPARE(TapToPayFlowController::activeInstance(), host.flow());
            if (reason == DismissalReason::userInitiated)
                QTest::mouseClick(host.flow()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            else if (reason == DismissalReason::stopped) stop();
            QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{reason}, Test::eventTimeoutMs);
            QVERIFY(!host.presented());
            QVERIFY(!TapToPayFlowController::activeInstance());
            stop(); // nothing left to stop
            QTest::qWait(20);
            QCOMPARE(host.completions.size(), 1);
        }
    }

    // Without shouldCloseOnAPIError a refused login leaves the flow on its failure card: the
    // host hears nothing until the merchant closes.
    void aRefusedLoginKeepsTheFlowWithoutCloseOnAPIError() {
        Host host;
        Test::TestServer server;
        server.route("POST", "/ttp/v3/*",
                     [](const auto&) { return Test::TestServer::Reply::json(envelopeFailure(401), 401); });
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        Defaults::standard().setPreviouslyLaunched(true);
        Configuration configuration = liveConfiguration();
        configuration.shouldCloseOnAPIError = false;
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QVERIFY(host.flow());
        QTRY_VERIFY_WITH_TIMEOUT(host.flow()->store()->state().initialLoad.loadingState() &&
                                     host.flow()->store()->state().initialLoad.loadingState()->isFailure,
                                 Test::eventTimeoutMs);
        QVERIFY(host.completions.isEmpty());
        QTest::mouseClick(host.flow()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
    }

    void aSecondFlowWhileOneIsLiveIsRefused() {
        Host host;
        startTapToPay(QStringLiteral("SUB-KEY"), cannedConfiguration(), host.loginProvider(), host.completion());
        auto* first = host.flow();
        QList<DismissalReason> secondCompletions;
        startTapToPay(QStringLiteral("SUB-KEY"), cannedConfiguration(), host.loginProvider(),
                      [&](DismissalReason reason) { secondCompletions.append(reason); });
        QCOMPARE(host.flow(), first);
        QVERIFY(!makeTapToPayController(QStringLiteral("SUB-KEY"), cannedConfiguration(), host.loginProvider(),
                                        std::nullopt, {}));
        stop();
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::stopped},
                                  Test::eventTimeoutMs);
        QVERIFY(secondCompletions.isEmpty());
    }

    // A release host keeps a second flow: the kit warns, and the later flow is the live one.
    void aSecondFlowInReleaseBecomesTheLiveOne() {
        Host host;
        Configuration release = cannedConfiguration();
        release.mode = Mode::release();
        startTapToPay(QStringLiteral("SUB-KEY"), release, host.loginProvider(), host.completion());
        auto* first = host.flow();
        QVERIFY(first);
        const qsizetype logged = Log::shared().entries().size();
        QList<DismissalReason> secondCompletions;
        startTapToPay(QStringLiteral("SUB-KEY"), release, host.loginProvider(),
                      [&](DismissalReason reason) { secondCompletions.append(reason); });
        auto* second = TapToPayFlowController::activeInstance();
        QVERIFY(second && second != first);
        QCOMPARE(first->presentedViewController(), second);
        QStringList warnings;
        for (const auto& entry : Log::shared().entries().mid(logged))
            if (entry.severity == Log::Severity::warning) warnings << entry.line;
        QCOMPARE(warnings, TapToPayFlowController::singleInstanceMessage().split(QLatin1Char('\n')));

        QTest::mouseClick(second->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(secondCompletions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
        QVERIFY(host.completions.isEmpty());
        stop();
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::stopped},
                                  Test::eventTimeoutMs);
    }

    // A second flow a release host starts over the first is the live one: the first moving on
    // under it (its login answered) leaves it, and stop() ends both, each host hearing once.
    void aSecondFlowOverTheFirstEndsOnlyThroughItsOwnClose() {
        Host host;
        const ReturningMerchant merchant;
        Configuration release = cannedConfiguration();
        release.mode = Mode::release();
        startTapToPay(QStringLiteral("SUB-KEY"), release, host.loginProvider(), host.completion());
        QPointer<TapToPayFlowController> first = host.flow();
        QVERIFY(first);
        const auto loading = first->currentConfigurations();
        QList<DismissalReason> secondCompletions;
        startTapToPay(QStringLiteral("SUB-KEY"), release, host.loginProvider(),
                      [&](DismissalReason reason) { secondCompletions << reason; });
        QPointer<TapToPayFlowController> second = TapToPayFlowController::activeInstance();
        QVERIFY(second && second != first);
        std::weak_ptr<Screens::TapToPayStore> secondStore = second->store();

        QTRY_VERIFY_WITH_TIMEOUT(first->currentConfigurations() != loading, Test::eventTimeoutMs);
        QVERIFY(second && second->isVisible());
        QCOMPARE(TapToPayFlowController::activeInstance(), second.data());
        QVERIFY(secondCompletions.isEmpty());

        stop();
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::stopped},
                                  Test::eventTimeoutMs);
        QCOMPARE(secondCompletions, QList<DismissalReason>{DismissalReason::stopped});
        QTRY_VERIFY_WITH_TIMEOUT(!first && !second && secondStore.expired() && kitPiecesOn(host.window).isEmpty(),
                                 Test::eventTimeoutMs);
    }

    void stoppingWhileTheLoginIsInFlightEndsOnce() {
        Host host;
        Test::TestServer server;
        // The login is answered only after the flow has ended.
        const auto ended = std::make_shared<Test::TestServer::Hold>();
        server.route("POST", "/ttp/v3/*", [ended](const auto&) {
            Test::TestServer::Reply reply = Test::TestServer::Reply::json(envelopeFailure(500), 500);
            reply.hold = ended;
            return reply;
        });
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        Defaults::standard().setPreviouslyLaunched(true);
        Configuration configuration = liveConfiguration();
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, Test::eventTimeoutMs);
        stop();
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::stopped},
                                  Test::eventTimeoutMs);
        ended->release();
        QTest::qWait(500); // the late answer finds no flow
        QCOMPARE(host.completions.size(), 1);
        QCOMPARE(host.logins, QList<LoginReason>{LoginReason::first});
    }

    void closingMidChargeEndsOnceAndTheLateSaleIsRecorded_data() {
        QTest::addColumn<int>("syncStatus");
        QTest::newRow("recorded") << 200;
        QTest::newRow("not recorded") << 500;
    }
    // Closed while the card is read, the flow and its services go; the approval that comes after
    // is still synced to the backend, once, or named in the log when the backend does not take it.
    void closingMidChargeEndsOnceAndTheLateSaleIsRecorded() {
        QFETCH(int, syncStatus);
        Host host;
        Test::TestServer server;
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        serveSales(server, uuid, syncStatus);
        const ReturningMerchant merchant;
        // The reader answers only when the test says so: after the close.
        Test::readerSimulator().reset();
        Platform::ReaderSDK::ReaderScript script;
        script.holdSale = true;
        Test::readerSimulator().setScript(script);
        Configuration configuration = liveConfiguration();
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QTRY_VERIFY_WITH_TIMEOUT(host.flow() && host.flow()->currentConfigurations().last().kind ==
                                                    Navigation::Configuration::Kind::presale,
                                 Test::eventTimeoutMs);
        auto store = host.flow()->store();
        store->send(TapToPay::Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
        store->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::tapToPay});
        store->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        QTRY_VERIFY_WITH_TIMEOUT(Test::readerSimulator().lastSaleRequest(), Test::eventTimeoutMs);
        QVERIFY(store->state().isSaleInProgress);
        const qsizetype logged = Log::shared().entries().size();
        std::weak_ptr<Screens::TapToPayStore> weakStore = store;
        std::weak_ptr<TapToPay::SaleRecorder> recorder = store->environment().saleRecorder;
        store.reset();
        QTest::mouseClick(host.flow()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(weakStore.expired(), Test::eventTimeoutMs); // the flow and its services are gone
        QVERIFY(server.requestsTo(QStringLiteral("/ttp/v3/transactions/") + uuid).isEmpty());
        QVERIFY(Test::readerSimulator().answerHeldSale());
        const QString syncPath = QStringLiteral("/ttp/v3/transactions/") + uuid;
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(syncPath).size(), 1, Test::eventTimeoutMs);
        const QString transactionID = QJsonDocument::fromJson(server.requestsTo(syncPath).first().body)
                                          .object()
                                          .value("transactionId")
                                          .toString();
        QVERIFY(!transactionID.isEmpty());
        const auto linesNamingTheSale = [&] {
            QStringList named;
            for (const auto& entry : Log::shared().entries().mid(logged))
                if (entry.severity == Log::Severity::error && entry.line.contains(uuid)) named << entry.line;
            return named;
        };
        // Once the sale is settled nothing is left that could sync it again: the recorder goes.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.expired(), Test::eventTimeoutMs);
        const QStringList named = linesNamingTheSale();
        QCOMPARE(named.size(), syncStatus == 200 ? 0 : 1);
        for (const auto& line : named) QVERIFY2(line.contains(transactionID), qPrintable(line));
        QCOMPARE(server.requestsTo(syncPath).size(), 1);
        QCOMPARE(host.completions.size(), 1);
        Test::readerSimulator().reset();
    }

    void aLateSyncGoesWithTheCurrentCredentials_data() {
        QTest::addColumn<bool>("newFlow");         // a second flow starts and logs in before the approval
        QTest::addColumn<bool>("otherMerchant");   // that flow logs in as another merchant's user
        QTest::addColumn<int>("refusedSyncs");     // syncs refused with 401 whatever their token
        QTest::addColumn<bool>("closeOnAPIError"); // a 401 then comes as the client's error, not a status
        QTest::addColumn<QStringList>("tokens");   // the bearer token of each sync, in order
        QTest::addColumn<bool>("recorded");
        QTest::newRow("a new flow logged in") << true << false << 0 << false << QStringList{"TOKEN-2"} << true;
        QTest::newRow("a new flow of another merchant") << true << true << 0 << false << QStringList{"TOKEN-1"} << true;
        QTest::newRow("401, a fresh login, recorded")
            << false << false << 1 << false << QStringList{"TOKEN-1", "TOKEN-2"} << true;
        QTest::newRow("401 as the client's error, a fresh login, recorded")
            << false << false << 1 << true << QStringList{"TOKEN-1", "TOKEN-2"} << true;
        QTest::newRow("401 twice") << false << false << 2 << false << QStringList{"TOKEN-1", "TOKEN-2"} << false;
    }
    // The approval of a sale comes after its flow closed. Its sync goes with the credentials current
    // then: a later flow's, when one logged in to the same backend as the same user since (the
    // backend refuses any token of a user but the latest); another merchant's token never carries
    // it. Refused for its token, it is sent once more after a fresh login, and only then named not
    // recorded.
    void aLateSyncGoesWithTheCurrentCredentials() {
        QFETCH(bool, newFlow);
        QFETCH(bool, otherMerchant);
        QFETCH(int, refusedSyncs);
        QFETCH(bool, closeOnAPIError);
        QFETCH(QStringList, tokens);
        QFETCH(bool, recorded);
        Host host;
        Test::TestServer server;
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        const QString syncPath = QStringLiteral("/ttp/v3/transactions/") + uuid;
        int logins = 0;
        // The sale's merchant's tokens, in the order they were given.
        QStringList merchantTokens;
        server.route("POST", "/ttp/v3/login", [&](const Test::TestServer::Request& request) {
            const QString token = QStringLiteral("TOKEN-%1").arg(++logins);
            QJsonObject login = ApiFixtures::loginSuccess(token);
            if (request.body.contains("other-token")) {
                // Another merchant's user, with a user of its own.
                QJsonObject user = ApiFixtures::user();
                user["id"] = 8;
                QJsonObject inner = ApiFixtures::enabledStatus().value("status").toObject();
                inner["user"] = user;
                QJsonObject status = ApiFixtures::enabledStatus();
                status["status"] = inner;
                QJsonObject body = login.value("login").toObject();
                body["status"] = status;
                login["login"] = body;
            } else {
                merchantTokens << token;
            }
            return Test::TestServer::Reply::json(ApiFixtures::envelope(login));
        });
        server.route("POST", "/ttp/v3/transactions", [uuid](const auto&) {
            return Test::TestServer::Reply::json(
                ApiFixtures::envelope(QJsonObject{{"uuid", uuid}, {"referenceNumber", 1001}, {"ticketNumber", 77}}));
        });
        server.route("PUT", "/ttp/v3/transactions/*", [&](const Test::TestServer::Request& request) {
            const bool latest = !merchantTokens.isEmpty() &&
                                request.header("Authorization") == QStringLiteral("Bearer ") + merchantTokens.last();
            if (server.requestsTo(syncPath).size() <= refusedSyncs || !latest)
                return Test::TestServer::Reply::json(envelopeFailure(401), 401);
            return Test::TestServer::Reply::json(ApiFixtures::envelope(ApiFixtures::transaction(uuid)));
        });
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        const ReturningMerchant merchant;
        Platform::ReaderSDK::ReaderScript script;
        script.holdSale = true;
        Test::readerSimulator().setScript(script);
        Configuration configuration = liveConfiguration();
        configuration.shouldCloseOnAPIError = closeOnAPIError;
        const auto reachCharge = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(host.flow() && host.flow()->currentConfigurations().last().kind ==
                                                        Navigation::Configuration::Kind::presale,
                                     Test::eventTimeoutMs);
        };
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        reachCharge();
        std::weak_ptr<TapToPay::SaleRecorder> recorder = host.flow()->store()->environment().saleRecorder;
        {
            auto store = host.flow()->store();
            store->send(TapToPay::Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
            store->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::tapToPay});
            store->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        }
        QTRY_VERIFY_WITH_TIMEOUT(Test::readerSimulator().lastSaleRequest(), Test::eventTimeoutMs);
        QTest::mouseClick(host.flow()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.completions.size(), 1, Test::eventTimeoutMs);
        if (newFlow) {
            startTapToPay(
                QStringLiteral("SUB-KEY"), configuration,
                host.loginProvider(otherMerchant ? QStringLiteral("other-token") : QStringLiteral("host-token")),
                host.completion());
            reachCharge();
            QCOMPARE(logins, 2);
        }
        const qsizetype logged = Log::shared().entries().size();
        QVERIFY(Test::readerSimulator().answerHeldSale());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.expired(), Test::eventTimeoutMs); // the sale is settled
        QStringList sent;
        for (const auto& request : server.requestsTo(syncPath))
            sent << request.header("Authorization").remove(QStringLiteral("Bearer "));
        QCOMPARE(sent, tokens);
        // One login per flow, and one more for a refused sync.
        const QList<LoginReason> expected = newFlow ? QList<LoginReason>{LoginReason::first, LoginReason::first}
                                                    : QList<LoginReason>{LoginReason::first, LoginReason::timer};
        QCOMPARE(host.logins, expected);
        QStringList named;
        for (const auto& entry : Log::shared().entries().mid(logged))
            if (entry.line.contains(uuid)) named << entry.line;
        QCOMPARE(named.size(), 1);
        QVERIFY2(named[0].startsWith(recorded ? QStringLiteral("*** Late approved sale recorded: uuid ")
                                              : QStringLiteral("*** Approved sale not recorded: uuid ")),
                 qPrintable(named[0]));
        if (newFlow) {
            QCOMPARE(host.completions.size(), 1); // the live flow goes on
            QTest::mouseClick(host.flow()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(host.completions.size(), 2, Test::eventTimeoutMs);
        }
        Test::readerSimulator().reset();
    }

    void keptSalesGetTheirLastSyncWhenTheFlowEndsWithoutClose_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("host deletes the flow") << false;
        QTest::newRow("application quits") << true;
    }
    // A sale approved while the backend did not record it is kept by the flow. A host that deletes
    // the flow's widget, or an application that quits with it on screen, still gives it its last
    // sync; the quit names it in the log first, as that sync may never be answered.
    void keptSalesGetTheirLastSyncWhenTheFlowEndsWithoutClose() {
        QFETCH(bool, quit);
        Host host;
        Test::TestServer server;
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        int syncStatus = 500;
        serveSales(server, uuid, syncStatus);
        const ReturningMerchant merchant;
        Configuration configuration = liveConfiguration();
        std::unique_ptr<QWidget> made(makeTapToPayController(QStringLiteral("SUB-KEY"), configuration,
                                                             host.loginProvider(), std::nullopt, host.completion()));
        auto* flow = qobject_cast<TapToPayFlowController*>(made.get());
        QVERIFY(flow);
        QTRY_VERIFY_WITH_TIMEOUT(flow->currentConfigurations().last().kind == Navigation::Configuration::Kind::presale,
                                 Test::eventTimeoutMs);
        {
            auto store = flow->store();
            store->send(TapToPay::Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
            store->send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::tapToPay});
            store->send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
        }
        QTRY_VERIFY_WITH_TIMEOUT(flow->store()->state().postsaleState &&
                                     flow->store()->state().postsaleState->failure ==
                                         Architecture::Postsale::State::Failure::approvedButUnrecorded,
                                 Test::eventTimeoutMs);
        const QString syncPath = QStringLiteral("/ttp/v3/transactions/") + uuid;
        QCOMPARE(server.requestsTo(syncPath).size(), 1);
        syncStatus = 200;
        const qsizetype logged = Log::shared().entries().size();
        std::weak_ptr<TapToPay::SaleRecorder> recorder = flow->store()->environment().saleRecorder;
        if (quit) {
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
            QVERIFY(!recorder.expired());
        }
        made.reset();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.expired(),
                                 Test::eventTimeoutMs); // the last sync has its answer; nothing is left to sync
        QCOMPARE(server.requestsTo(syncPath).size(), 2);
        QStringList named;
        QStringList errors;
        for (const auto& entry : Log::shared().entries().mid(logged)) {
            if (!entry.line.contains(uuid)) continue;
            named << entry.line;
            if (entry.severity == Log::Severity::error) errors << entry.line;
        }
        QCOMPARE(named.size(), quit ? 2 : 1);
        QCOMPARE(errors.size(), quit ? 1 : 0);
        if (quit) QVERIFY2(named[0].contains(QStringLiteral("quit")), qPrintable(named[0]));
        // The record says what happened: the approval itself was not late.
        QVERIFY2(named.last().startsWith(quit ? QStringLiteral("*** Approved sale recorded after the quit: uuid ")
                                              : QStringLiteral("*** Approved sale recorded at close: uuid ")),
                 qPrintable(named.last()));
        QVERIFY(host.completions.isEmpty());
    }

    void aClosedFlowLeavesNothingAfterFailedSyncs_data() {
        QTest::addColumn<int>("failedRetries");
        QTest::addColumn<Closer>("closer");
        const std::pair<const char*, Closer> closers[] = {{"stop", Closer::stop},
                                                          {"close", Closer::closeButton},
                                                          {"confirmed close", Closer::confirmedClose},
                                                          {"refused sync", Closer::refusedSync}};
        for (int retries = 0; retries <= 3; ++retries)
            for (const auto& [name, closer] : closers)
                QTest::addRow("%d retries, %s", retries, name) << retries << closer;
    }
    // An approved sale whose sync the backend keeps failing shows its postsale as a sheet or as a
    // screen of the flow, turn by turn. However it shows when the flow closes, nothing of the flow
    // stays on the host's window or in memory, the host hears of it once, and a new flow starts.
    void aClosedFlowLeavesNothingAfterFailedSyncs() {
        QFETCH(int, failedRetries);
        QFETCH(Closer, closer);
        Host host;
        Test::TestServer server;
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        const QString syncPath = QStringLiteral("/ttp/v3/transactions/") + uuid;
        int syncStatus = 500;
        serveSales(server, uuid, syncStatus);
        const ReturningMerchant merchant;
        Configuration configuration = liveConfiguration();
        configuration.shouldConfirmClose = closer == Closer::confirmedClose;
        configuration.shouldCloseOnAPIError = closer == Closer::refusedSync;
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QPointer<TapToPayFlowController> flow = host.flow();
        QVERIFY(flow);
        QTRY_VERIFY_WITH_TIMEOUT(flow->currentConfigurations().last().kind == Navigation::Configuration::Kind::presale,
                                 Test::eventTimeoutMs);
        std::weak_ptr<Screens::TapToPayStore> store = flow->store();
        chargeWithFailedSyncs(host.window, server, syncPath, flow->store(), failedRetries);
        if (QTest::currentTestFailed()) return;

        switch (closer) {
        case Closer::stop: stop(); break;
        case Closer::closeButton:
        case Closer::confirmedClose: {
            // The Close of the flow's own top screen, whatever shows over it.
            auto* top = qobject_cast<ScreenViewController*>(flow->topViewController());
            QVERIFY(top && top->leftBarItems().size() == 1);
            QTest::mouseClick(top->leftBarItems().first(), Qt::LeftButton);
            if (closer == Closer::confirmedClose) {
                QMessageBox* alert = nullptr;
                QTRY_VERIFY_WITH_TIMEOUT((alert = host.window.findChild<QMessageBox*>("alert")), Test::eventTimeoutMs);
                auto* ok = alert->findChild<QPushButton*>("alertAction");
                QVERIFY(ok && ok->text() == QStringLiteral("OK"));
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            break;
        }
        case Closer::refusedSync:
            syncStatus = 401;
            QTest::mouseClick(shownButton(host.window, "messagePrimaryAction"), Qt::LeftButton);
            break;
        }
        const DismissalReason reason = closer == Closer::stop          ? DismissalReason::stopped
                                       : closer == Closer::refusedSync ? DismissalReason::notAuthorized
                                                                       : DismissalReason::userInitiated;
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{reason}, Test::eventTimeoutMs);
        QCOMPARE(host.shownAtCompletion, QList<QStringList>{{}}); // the host hears once nothing shows
        QTRY_VERIFY_WITH_TIMEOUT(!flow && store.expired() && kitPiecesOn(host.window).isEmpty(), Test::eventTimeoutMs);
        QVERIFY(!TapToPayFlowController::activeInstance());

        // A new flow is the live one, shows, and closes the same way; the first flow's host hears nothing more.
        QList<DismissalReason> next;
        startTapToPay(QStringLiteral("SUB-KEY"), cannedConfiguration(), host.loginProvider(),
                      [&](DismissalReason reason) { next << reason; });
        QPointer<TapToPayFlowController> second = host.flow();
        QVERIFY(second && second == TapToPayFlowController::activeInstance());
        QVERIFY(second->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(second->currentConfigurations().last().kind ==
                                     Navigation::Configuration::Kind::presale,
                                 Test::eventTimeoutMs);
        stop();
        QTRY_COMPARE_WITH_TIMEOUT(next, QList<DismissalReason>{DismissalReason::stopped}, Test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!second && kitPiecesOn(host.window).isEmpty(), Test::eventTimeoutMs);
        QCOMPARE(host.completions.size(), 1);
    }

    void aHostShownFlowKeepsOnlyItselfAfterClose_data() {
        QTest::addColumn<Closer>("closer");
        QTest::newRow("close") << Closer::closeButton;
        QTest::newRow("refused sync") << Closer::refusedSync;
    }
    // A flow the host shows is the host's to take away, but the postsale sheet it put over the
    // host's window is the kit's: it goes at the close, before the host hears of it.
    void aHostShownFlowKeepsOnlyItselfAfterClose() {
        QFETCH(Closer, closer);
        Host host;
        Test::TestServer server;
        const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        const QString syncPath = QStringLiteral("/ttp/v3/transactions/") + uuid;
        int syncStatus = 500;
        serveSales(server, uuid, syncStatus);
        const ReturningMerchant merchant;
        Configuration configuration = liveConfiguration();
        configuration.shouldCloseOnAPIError = closer == Closer::refusedSync;
        QPointer<UI::ViewController> sheet;
        QList<bool> sheetShownAtCompletion;
        std::unique_ptr<QWidget> made(makeTapToPayController(
            QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), std::nullopt, [&](DismissalReason reason) {
                host.completions << reason;
                sheetShownAtCompletion << (sheet && sheet->isVisible());
            }));
        QPointer<TapToPayFlowController> flow = qobject_cast<TapToPayFlowController*>(made.get());
        QVERIFY(flow);
        flow->setParent(&host.window);
        flow->setGeometry(host.window.rect());
        flow->show();
        QM_WAIT_FOR(flow->currentConfigurations().last().kind == Navigation::Configuration::Kind::presale);
        std::weak_ptr<Screens::TapToPayStore> store = flow->store();
        chargeWithFailedSyncs(host.window, server, syncPath, flow->store(), 0);
        if (QTest::currentTestFailed()) return;
        sheet = flow->presentedByFlow();
        QVERIFY(sheet && sheet->isVisible());

        if (closer == Closer::refusedSync) {
            syncStatus = 401;
            QTest::mouseClick(shownButton(host.window, "messagePrimaryAction"), Qt::LeftButton);
        } else {
            QTest::mouseClick(flow->topViewController()->leftBarItems().first(), Qt::LeftButton);
        }
        QM_WAIT_FOR(!sheetShownAtCompletion.isEmpty());
        QCOMPARE(sheetShownAtCompletion, QList<bool>{false});
        QM_WAIT_FOR(!sheet);
        QVERIFY(flow && flow->isVisible()); // the host's, until it takes it away
        QVERIFY(!TapToPayFlowController::activeInstance());
        made.reset();
        QM_WAIT_FOR(store.expired() && kitPiecesOn(host.window).isEmpty());
        QCOMPARE(host.completions.size(), 1);
    }

    void aSheetOfAScreenInsideTheFlowGoesWithTheFlow_data() {
        QTest::addColumn<Closer>("closer");
        QTest::newRow("stop") << Closer::stop;
        QTest::newRow("close") << Closer::closeButton;
    }
    // A screen inside the flow presents over the host's window, beside the flow: the charge
    // screen's declined sheet goes with the flow, before the host hears of the close.
    void aSheetOfAScreenInsideTheFlowGoesWithTheFlow() {
        QFETCH(Closer, closer);
        Host host;
        Test::TestServer server;
        const int syncStatus = 200;
        serveSales(server, QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"), syncStatus);
        const ReturningMerchant merchant;
        Configuration configuration = liveConfiguration();
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QPointer<TapToPayFlowController> flow = host.flow();
        QVERIFY(flow);
        QM_WAIT_FOR(flow->currentConfigurations().last().kind == Navigation::Configuration::Kind::presale);
        std::weak_ptr<Screens::TapToPayStore> store = flow->store();
        flow->store()->send(
            TapToPay::Actions::TransactionDeclined{ProcessorResponseCode::express(ExpressResponseCode::decline)});
        QM_WAIT_FOR(flow->presentedByFlow());
        QPointer<UI::ViewController> declined = flow->presentedByFlow();
        QVERIFY(flow->isAncestorOf(declined->presentingViewController()));
        QVERIFY(declined->isVisible() && declined->parentWidget() == &host.window);
        if (closer == Closer::stop) stop();
        else QTest::mouseClick(flow->topViewController()->leftBarItems().first(), Qt::LeftButton);
        QM_WAIT_FOR(!host.shownAtCompletion.isEmpty());
        QCOMPARE(host.shownAtCompletion, QList<QStringList>{{}});
        QM_WAIT_FOR(!flow && !declined && store.expired());
        QCOMPARE(host.completions.size(), 1);
    }

    void rebuiltScreensTakeEveryNestedSheet_data() {
        QTest::addColumn<bool>("besideTheScreens");
        QTest::newRow("a sheet over the screen's sheet") << false;
        QTest::newRow("the flow's own sheet beside the screen's") << true;
    }
    // The flow's screens are rebuilt (the merchant goes to the settings) while a screen's sheet
    // has a sheet over it, or while the flow shows one of its own beside it: every sheet goes,
    // and the flow shows its new screens alone.
    void rebuiltScreensTakeEveryNestedSheet() {
        QFETCH(bool, besideTheScreens);
        Host host;
        Test::TestServer server;
        const int syncStatus = 200;
        serveSales(server, QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"), syncStatus);
        const ReturningMerchant merchant;
        startTapToPay(QStringLiteral("SUB-KEY"), liveConfiguration(), host.loginProvider(), host.completion());
        QPointer<TapToPayFlowController> flow = host.flow();
        QVERIFY(flow);
        QM_WAIT_FOR(flow->currentConfigurations().last().kind == Navigation::Configuration::Kind::presale);
        flow->store()->send(
            TapToPay::Actions::TransactionDeclined{ProcessorResponseCode::express(ExpressResponseCode::decline)});
        QM_WAIT_FOR(flow->presentedByFlow());
        QPointer<UI::ViewController> declined = flow->presentedByFlow();
        QPointer<UI::ViewController> other = new UI::ViewController;
        (besideTheScreens ? static_cast<UI::ViewController*>(flow) : declined.data())->present(other);
        QCOMPARE(flow->presentedOver().size(), 2);

        flow->store()->send(TapToPay::Actions::ShowSettings{});
        QM_WAIT_FOR(!declined && !other);
        QVERIFY(flow && flow->presentedOver().isEmpty());
        QCOMPARE(flow->currentConfigurations().last().kind, Navigation::Configuration::Kind::settings);
        QCOMPARE(kitPiecesOn(host.window), QList<QWidget*>{flow.data()});
        stop();
        QM_WAIT_FOR(!host.completions.isEmpty());
        QCOMPARE(host.completions, QList<DismissalReason>{DismissalReason::stopped});
    }

    void withoutAWindowNothingShows() {
        QList<DismissalReason> completions;
        startTapToPay(QStringLiteral("SUB-KEY"), cannedConfiguration(), {},
                      [&](DismissalReason r) { completions << r; });
        QVERIFY(!UI::topViewController());
        QVERIFY(!TapToPayFlowController::activeInstance());
        stop();
        QVERIFY(completions.isEmpty());
    }

    void unsupportedDevicesGetTheNoticeOrThePaymentForm() {
        Host host;
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPad13,1"));
        Configuration configuration = cannedConfiguration();
        configuration.shouldFallBackToPaymentForm = false;
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QVERIFY(host.presented() && host.presented()->findChild<Screens::UnsupportedScreen*>());
        QVERIFY(host.logins.isEmpty());
        QTest::mouseClick(host.presented()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        QVERIFY(!host.presented());

        configuration.shouldFallBackToPaymentForm = true;
        startTapToPay(QStringLiteral("SUB-KEY"), configuration, host.loginProvider(), host.completion());
        QTRY_COMPARE_WITH_TIMEOUT(host.logins, QList<LoginReason>{LoginReason::first}, Test::eventTimeoutMs);
        stop(); // not a Tap to Pay flow: dismissed without a completion
        QVERIFY(!host.presented());
        QVERIFY(host.completions.isEmpty());
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
    }

    void aMadeControllerStartsWithTheHostsTokenAndIsNotPresented() {
        Host host;
        std::unique_ptr<QWidget> made(makeTapToPayController(QStringLiteral("SUB-KEY"), cannedConfiguration(),
                                                             host.loginProvider(), QStringLiteral("BEARER"),
                                                             host.completion()));
        auto* flow = qobject_cast<TapToPayFlowController*>(made.get());
        QVERIFY(flow);
        QVERIFY(!host.presented());
        QCOMPARE(flow->store()->environment().api.bearerToken()->reveal(), QStringLiteral("BEARER"));
        QCOMPARE(flow->currentConfigurations().size(), 1);
        made.reset();
        QVERIFY(!TapToPayFlowController::activeInstance());
    }
};

QTEST_MAIN(TapToPayEntryTest)
#include "TapToPayEntryTest.moc"
