#include <QTest>

#include "../DomainFakes.h"
#include "Architecture/ManualCardEntry/ManualCardEntryEffects.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;
using namespace QM::Architecture::TapToPay;
using ErrorKind = ManualCardEntryError::Kind;
using CardRefResult = ManualCardEntryServices::CardRefResult;
using DeviceData = ManualCardEntryServices::DeviceData;

Q_DECLARE_METATYPE(QM::Architecture::ManualCardEntryError)
Q_DECLARE_METATYPE(std::optional<QM::Architecture::ManualCardEntryServices::DeviceData>)

namespace {

CardRefResult reference(std::optional<QString> cardRef) {
    ManualCardEntryCardRef::Response response;
    response.cardRef = std::move(cardRef);
    return CardRefResult::success(response);
}

// The two calls as the test answers them, and what each was asked, in order.
struct Services {
    QStringList calls;
    std::optional<QString> tokenSent;
    ManualCardExpandedProcessingDetails detailsSent;
    ManualCardEntrySettings settingsSent;
    CardRefResult cardRef = reference(QStringLiteral("REF-1"));
    // None: the collection answers only when the test calls `answer`.
    std::optional<DeviceData> deviceData = DeviceData{QStringLiteral("SESSION-1"), true, std::nullopt};
    std::function<void(DeviceData)> answer;

    ManualCardEntryServices make() {
        ManualCardEntryServices services;
        services.cardRef = [this](Mode, ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                                  std::optional<QString> token) -> QCoro::Task<CardRefResult> {
            calls << QStringLiteral("cardRef");
            settingsSent = std::move(settings);
            detailsSent = std::move(details);
            tokenSent = std::move(token);
            co_return cardRef;
        };
        services.collectDeviceData = [this](Mode, ManualCardEntrySettings settings,
                                            std::function<void(DeviceData)> done) {
            calls << QStringLiteral("deviceData:") + settings.kountMerchantID;
            // A callback kept holds the effect's sender: only a late answer keeps it.
            if (deviceData) done(*deviceData);
            else answer = std::move(done);
        };
        return services;
    }
};

ManualCardExpandedProcessingDetails card() {
    return {QStringLiteral("4111111111111111"), QStringLiteral("Ada"), QStringLiteral("12/30"), QStringLiteral("123"),
            QStringLiteral("30301")};
}

// A keyed charge whose card form was sent, of an enabled merchant with the device-data id "K1".
State keyed() {
    Status::Enabled enabled;
    enabled.user.id = 42;
    enabled.cdeApiKey = QStringLiteral("CDE");
    enabled.kountSdkOptions.clientId = QStringLiteral("K1");
    LoginResponse::LoginStatus::Success success;
    success.status = Status{enabled};
    LoginResponse login;
    login.status.value = success;
    State state = State::initial(true);
    state.loginState = Loadable<LoginResponse, APIError>::loaded(Loaded<LoginResponse, APIError>::loaded(login));
    state.manualCardEntryMode = Mode::release();
    state.manualCardEntryDetails = card();
    // A charge already running keeps the test at the start of the payment, which is not under test here.
    state.isSaleInProgress = true;
    return state;
}

// What a failed keyed charge changes: its error shows over the card form, which the navigation
// (checked on its own) goes back to.
TapToPayTestStore::Change failedWith(const TapToPayTestStore& store, ManualCardEntryError error) {
    return [&store, error](State& s) {
        s.manualCardEntryError = error;
        s.isShowingTransactionDeclined = true;
        s.navigation = store.state().navigation;
    };
}

} // namespace

// The keyed charge after its challenge: the card reference, then the device data, then the charge,
// each from the manual-entry domain's effects.
class ManualCardProcessingTest : public QObject {
    Q_OBJECT

private slots:
    void tokenBuysTheCardReferenceThenTheDeviceDataThenTheCharge() {
        DomainFakes fakes;
        Services services;
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        TapToPayTestStore store(keyed(), reducer(), std::move(environment));

        store.send(Actions::ManualCardChallengeFinished{QStringLiteral("TOKEN-1")});
        store.receive(Actions::SetCardRef{QStringLiteral("REF-1")}, [](State& s) { s.cardRef = "REF-1"; });
        store.receive(Actions::SetKountSessionID{QStringLiteral("SESSION-1")},
                      [](State& s) { s.kountSessionID = "SESSION-1"; });
        store.receive(Actions::SetTransactionType{TransactionType::manualCardEntry},
                      [](State& s) { s.transactionType = TransactionType::manualCardEntry; });
        store.receive(Actions::StartTransaction{});
        store.receiveWhere(
            [](const Action& a) { return std::holds_alternative<Actions::StartManualCardEntryTransaction>(a); });

        QCOMPARE(services.calls, (QStringList{"cardRef", "deviceData:K1"}));
        QCOMPARE(services.tokenSent, std::optional<QString>(QStringLiteral("TOKEN-1")));
        QCOMPARE(services.detailsSent, card());
        QCOMPARE(services.settingsSent.cdeAPIKey, QStringLiteral("CDE"));
    }

    // The first step that fails ends the processing with its error, and nothing after it runs.
    void failures_data() {
        QTest::addColumn<bool>("cardRefFails");
        QTest::addColumn<bool>("withoutReference");
        QTest::addColumn<std::optional<DeviceData>>("deviceData");
        QTest::addColumn<ManualCardEntryError>("error");
        QTest::addColumn<QStringList>("calls");
        const std::optional<DeviceData> collected = DeviceData{QStringLiteral("S"), true, std::nullopt};
        QTest::newRow("card reference refused")
            << true << false << collected
            << ManualCardEntryError::carrying(ErrorKind::cardRefError, QStringLiteral("cardRefHttpError"))
            << QStringList{"cardRef"};
        QTest::newRow("no card reference in the answer")
            << false << true << collected << ManualCardEntryError::of(ErrorKind::cardRefNotFoundError)
            << QStringList{"cardRef"};
        QTest::newRow("collector error")
            << false << false << std::optional<DeviceData>(DeviceData{{}, false, QStringLiteral("status 503")})
            << ManualCardEntryError::carrying(ErrorKind::kountError, QStringLiteral("status 503"))
            << QStringList{"cardRef", "deviceData:K1"};
        QTest::newRow("collector failed without an error")
            << false << false << std::optional<DeviceData>(DeviceData{})
            << ManualCardEntryError::of(ErrorKind::kountGeneralError) << QStringList{"cardRef", "deviceData:K1"};
    }
    void failures() {
        QFETCH(bool, cardRefFails);
        QFETCH(bool, withoutReference);
        QFETCH(std::optional<DeviceData>, deviceData);
        QFETCH(ManualCardEntryError, error);
        QFETCH(QStringList, calls);
        DomainFakes fakes;
        Services services;
        if (cardRefFails)
            services.cardRef = CardRefResult::failure(ManualCardEntryError::of(ErrorKind::cardRefHttpError));
        if (withoutReference) services.cardRef = reference(std::nullopt);
        services.deviceData = deviceData;
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        TapToPayTestStore store(keyed(), reducer(), std::move(environment));

        store.send(Actions::ManualCardChallengeFinished{std::nullopt});
        if (!cardRefFails && !withoutReference)
            store.receive(Actions::SetCardRef{QStringLiteral("REF-1")}, [](State& s) { s.cardRef = "REF-1"; });
        store.receive(Actions::ManualCardEntryFailed{error}, failedWith(store, error));
        QCOMPARE(services.calls, calls);
        QCOMPARE(store.state().navigation.stack().back().kind, Navigation::Configuration::Kind::manualCardEntry);
        QVERIFY(!services.tokenSent); // the challenge could not run here: no token goes out
    }

    void missingMerchantSettingsFailAtOnce() {
        DomainFakes fakes;
        Services services;
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        State state = keyed();
        state.loginState = {};
        TapToPayTestStore store(state, reducer(), std::move(environment));
        store.send(Actions::ManualCardChallengeFinished{QStringLiteral("T")});
        const auto error = ManualCardEntryError::of(ErrorKind::missingSettingsOrDetails);
        store.receive(Actions::ManualCardEntryFailed{error}, failedWith(store, error));
        QVERIFY(services.calls.isEmpty());
    }

    // A failure met elsewhere first (the challenge's time-out), or the merchant going back from the
    // processing screen, ends the processing: the device data that answers later starts no charge.
    void leavingEndsTheRunningProcessing_data() {
        QTest::addColumn<bool>("goesBack");
        QTest::newRow("time-out") << false;
        QTest::newRow("back to the card form") << true;
    }
    void leavingEndsTheRunningProcessing() {
        QFETCH(bool, goesBack);
        using Screen = Navigation::Configuration::Kind;
        DomainFakes fakes;
        Services services;
        services.deviceData.reset();
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        State state = keyed();
        state.navigation =
            Navigation::navigate({Screen::presale, Screen::manualCardEntry, Screen::manualCardProcessor});
        TapToPayTestStore store(state, reducer(), std::move(environment));

        store.send(Actions::ManualCardChallengeFinished{QStringLiteral("TOKEN-1")});
        store.receive(Actions::SetCardRef{QStringLiteral("REF-1")}, [](State& s) { s.cardRef = "REF-1"; });
        if (goesBack) {
            const auto back = Navigation::navigate({Screen::presale, Screen::manualCardEntry});
            store.send(Actions::SynchronizeNavigation{back}, [&](State& s) { s.navigation = back; });
        } else {
            const auto timeout = ManualCardEntryError::of(ErrorKind::timeout);
            store.send(Actions::ManualCardEntryFailed{timeout}, failedWith(store, timeout));
        }
        QVERIFY(services.answer);
        services.answer(DeviceData{QStringLiteral("LATE"), true, std::nullopt});
        services.answer = {};
        QCOMPARE(store.pendingActions(), std::size_t(0));
    }
};

QTEST_MAIN(ManualCardProcessingTest)
#include "ManualCardProcessingTest.moc"
