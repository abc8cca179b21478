#include <QTest>

#include "../DomainFakes.h"
#include "../FlowFixture.h"
#include "Architecture/ManualCardEntry/ManualCardEntryEffects.h"
#include "Core/Log.h"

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
    // Set: the card reference answers once this much has passed on the clock.
    std::shared_ptr<TestClock> clock;
    std::optional<Clock::Duration> cardRefAfter;
    // None: the collection answers only when the test calls `answer`.
    std::optional<DeviceData> deviceData = DeviceData{QStringLiteral("SESSION-1"), true, std::nullopt};
    std::function<void(DeviceData)> answer;

    // Each step waits to be answered: the card reference after 6 s on `clock`, the device data
    // when the test calls `answer`.
    static Services paced(std::shared_ptr<TestClock> clock) {
        Services services;
        services.clock = std::move(clock);
        services.cardRefAfter = std::chrono::seconds(6);
        services.deviceData.reset();
        return services;
    }

    ManualCardEntryServices make() {
        ManualCardEntryServices services;
        services.cardRef = [this](Mode, ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                                  std::optional<QString> token) -> QCoro::Task<CardRefResult> {
            calls << QStringLiteral("cardRef");
            settingsSent = std::move(settings);
            detailsSent = std::move(details);
            tokenSent = std::move(token);
            if (cardRefAfter) co_await clock->sleep(*cardRefAfter);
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

// The keyed charge's turns, in order.
enum class Step {
    challenge,         // the challenge page runs, then gives its token
    challengeTimesOut, // the challenge page runs, then its time-out fires
    cardRef,           // the card reference is on its way
    deviceData,        // the device data is on its way
    payment,           // the payment is on its way
};

// The keyed charge of keyed() on its processing screen, at the start of its payment.
State keyedOnItsProcessingScreen() {
    using Screen = Navigation::Configuration::Kind;
    State state = keyed();
    state.isSaleInProgress = false;
    state.paymentAmountInput = amount("10.00");
    state.navigation = Navigation::navigate({Screen::presale, Screen::manualCardEntry, Screen::manualCardProcessor});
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

// What the flow's close changes: it keeps nothing of the typed card.
void closed(State& s) {
    s.isClosed = true;
    s.cardRef.reset();
    s.kountSessionID.reset();
    s.manualCardEntryDetails.reset();
}

// The keyed charge's actions, in order, as the processing sends them.
const QStringList allSent{TapToPayTestStore::describe(Actions::SetCardRef{QStringLiteral("REF-1")}),
                          TapToPayTestStore::describe(Actions::SetKountSessionID{QStringLiteral("SESSION-1")}),
                          TapToPayTestStore::describe(Actions::SetTransactionType{TransactionType::manualCardEntry}),
                          TapToPayTestStore::describe(Actions::StartTransaction{})};

} // namespace

Q_DECLARE_METATYPE(Step)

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

    // The flow closes (or its store goes) in one step's turn. No later step starts: no card
    // reference, device data or payment is asked for after it. The step in flight runs to its end
    // and its answer reaches no screen; a payment answered after the close is named, as any keyed
    // answer after the flow. The closed flow holds nothing of the typed card.
    void closeStopsTheStepsNotYetSent_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("storeGone");
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        const QStringList cardRef{"cardRef"};
        const QStringList both{"cardRef", "deviceData:K1"};
        // A gone store has no screen left whose challenge could end.
        QTest::newRow("closed during the challenge, then its token") << Step::challenge << false << none;
        QTest::newRow("closed during the challenge, then its time-out") << Step::challengeTimesOut << false << none;
        for (const bool gone : {false, true}) {
            const char* end = gone ? "store gone" : "closed";
            QTest::addRow("%s, card reference on its way", end) << Step::cardRef << gone << cardRef;
            QTest::addRow("%s, device data on its way", end) << Step::deviceData << gone << both;
            QTest::addRow("%s, payment on its way", end) << Step::payment << gone << both;
        }
    }
    void closeStopsTheStepsNotYetSent() {
        QFETCH(Step, step);
        QFETCH(bool, storeGone);
        QFETCH(QStringList, calls);
        DomainFakes fakes;
        auto services = Services::paced(fakes.clock);
        fakes.backend->answer(ResourceID::createDirectPaymentTransaction, Backend::envelope(Backend::transaction()),
                              200, std::chrono::seconds(1));
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        // The store's end alone, without the recorder following it, stops the charge.
        TapToPayTestStore store(keyedOnItsProcessingScreen(), reducer(), std::move(environment));
        const auto logged = Log::shared().entries().size();
        const auto end = [&] {
            if (storeGone) return store.endEffects();
            store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, closed);
        };

        if (step == Step::challenge || step == Step::challengeTimesOut) {
            end();
            if (step == Step::challenge) store.send(Actions::ManualCardChallengeFinished{QStringLiteral("TOKEN-1")});
            else store.send(Actions::ManualCardEntryFailed{ManualCardEntryError::of(ErrorKind::timeout)});
        } else {
            store.send(Actions::ManualCardChallengeFinished{QStringLiteral("TOKEN-1")});
            if (step == Step::cardRef) end();
            fakes.clock->advance(std::chrono::seconds(6));
            if (step != Step::cardRef) {
                store.receive(Actions::SetCardRef{QStringLiteral("REF-1")}, [](State& s) { s.cardRef = "REF-1"; });
                QVERIFY(services.answer);
                if (step == Step::deviceData) end();
                services.answer(DeviceData{QStringLiteral("SESSION-1"), true, std::nullopt});
                services.answer = {};
            }
            if (step == Step::payment) {
                store.receive(Actions::SetKountSessionID{QStringLiteral("SESSION-1")},
                              [](State& s) { s.kountSessionID = "SESSION-1"; });
                store.receive(Actions::SetTransactionType{TransactionType::manualCardEntry},
                              [](State& s) { s.transactionType = TransactionType::manualCardEntry; });
                store.receive(Actions::StartTransaction{});
                store.receiveWhere(
                    [](const Action& a) { return std::holds_alternative<Actions::StartManualCardEntryTransaction>(a); },
                    [](State& s) {
                        s.isSaleInProgress = true;
                        s.chargeAttempt = ChargeAttempt{TransactionType::manualCardEntry, std::nullopt};
                    });
                QCOMPARE(fakes.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(), 1);
                end();
                fakes.clock->advance(std::chrono::seconds(1));
            }
        }

        QCOMPARE(services.calls, calls);
        QCOMPARE(fakes.backend->requestsTo(ResourceID::createDirectPaymentTransaction).size(),
                 step == Step::payment ? 1 : 0);
        // The step in flight ended, and nothing it sent reached the flow.
        QCOMPARE(store.runningEffects(), 0L);
        QCOMPARE(fakes.clock->pendingSleepers(), std::size_t(0));
        QCOMPARE(store.pendingActions(), std::size_t(0));
        QVERIFY2(fakes.trackedEvents.filter(QStringLiteral("Manual Card Entry: Error")).isEmpty(),
                 qPrintable(fakes.trackedEvents.join(QStringLiteral(", "))));
        QStringList named;
        for (const auto& entry : Log::shared().entries().mid(logged))
            if (entry.line.contains(QLatin1String("Direct payment"))) named << entry.line;
        if (step == Step::payment) {
            QCOMPARE(named.size(), 1);
            QVERIFY2(named[0].contains(QLatin1String("answered after its flow ended")) &&
                         named[0].contains(Backend::transactionUuid()) &&
                         named[0].contains(QLatin1String("card reference \"REF-1\"")),
                     qPrintable(named[0]));
        } else {
            QVERIFY2(named.isEmpty(), qPrintable(named.join(QLatin1Char('\n'))));
        }
        if (!storeGone) {
            const State& s = store.state();
            QVERIFY(!s.manualCardEntryDetails && !s.cardRef && !s.kountSessionID);
        }
    }

    // The processing on its own, outside any store: nothing cancels it and its sender never ends,
    // so the recorder's close alone must stop it. No step starts after the close, and the answer
    // of the step in flight sends nothing.
    void aClosedRecorderAloneStopsTheProcessing_data() {
        QTest::addColumn<Step>("closedAt");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<qsizetype>("sent");
        const QStringList both{"cardRef", "deviceData:K1"};
        QTest::newRow("closed before the token arrives") << Step::challenge << QStringList{} << qsizetype(0);
        QTest::newRow("closed, card reference on its way") << Step::cardRef << QStringList{"cardRef"} << qsizetype(0);
        QTest::newRow("closed, device data on its way") << Step::deviceData << both << qsizetype(1);
        QTest::newRow("closed once the payment started") << Step::payment << both << allSent.size();
    }
    void aClosedRecorderAloneStopsTheProcessing() {
        QFETCH(Step, closedAt);
        QFETCH(QStringList, calls);
        QFETCH(qsizetype, sent);
        DomainFakes fakes;
        auto services = Services::paced(fakes.clock);
        const auto recorder = std::make_shared<SaleRecorder>();
        const auto lifetime = std::make_shared<Lifetime>();
        QStringList actions;
        const auto closeAt = [&](Step step) {
            if (step == closedAt) SaleRecorder::close(recorder, fakes.backend->client(), {});
        };

        const auto processing =
            ManualCardEntry::Effects::process(services.make(), recorder, Mode::release(),
                                              *keyed().manualCardEntrySettings(), card(), QStringLiteral("TOKEN-1"));
        closeAt(Step::challenge);
        processing.run(Sender<Action>{[&](const Action& a) { actions << TapToPayTestStore::describe(a); }, lifetime});
        closeAt(Step::cardRef);
        fakes.clock->advance(std::chrono::seconds(6));
        if (services.answer) {
            closeAt(Step::deviceData);
            services.answer(DeviceData{QStringLiteral("SESSION-1"), true, std::nullopt});
            services.answer = {};
        }
        closeAt(Step::payment);

        QVERIFY(recorder->isClosed());
        QCOMPARE(services.calls, calls);
        QCOMPARE(actions, allSent.mid(0, sent));
        // The step in flight ran to its end: the processing holds nothing.
        QCOMPARE(lifetime.use_count(), 1L);
        QCOMPARE(fakes.clock->pendingSleepers(), std::size_t(0));
    }

    // The close ends the running processing itself, not only through the recorder: a processing
    // whose recorder this close does not reach still sends nothing after it.
    void closeCancelsTheRunningProcessing_data() {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("card reference on its way") << Step::cardRef << QStringList{"cardRef"};
        QTest::newRow("device data on its way") << Step::deviceData << QStringList{"cardRef", "deviceData:K1"};
    }
    void closeCancelsTheRunningProcessing() {
        QFETCH(Step, step);
        QFETCH(QStringList, calls);
        DomainFakes fakes;
        auto services = Services::paced(fakes.clock);
        auto environment = fakes.environment();
        environment.manualCardEntry = services.make();
        TapToPayTestStore store(keyedOnItsProcessingScreen(), reducer(), std::move(environment));

        store.send(Actions::ManualCardChallengeFinished{QStringLiteral("TOKEN-1")});
        // The processing keeps the recorder it started with; the close closes another.
        const auto processingsRecorder = store.environment().saleRecorder;
        store.environment().saleRecorder = std::make_shared<SaleRecorder>();
        if (step == Step::deviceData) {
            fakes.clock->advance(std::chrono::seconds(6));
            store.receive(Actions::SetCardRef{QStringLiteral("REF-1")}, [](State& s) { s.cardRef = "REF-1"; });
            QVERIFY(services.answer);
        }
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, closed);
        QVERIFY(!processingsRecorder->isClosed());
        fakes.clock->advance(std::chrono::seconds(6));
        if (services.answer) {
            services.answer(DeviceData{QStringLiteral("SESSION-1"), true, std::nullopt});
            services.answer = {};
        }

        QCOMPARE(services.calls, calls);
        QCOMPARE(store.pendingActions(), std::size_t(0));
        QCOMPARE(store.runningEffects(), 0L);
    }
};

QTEST_MAIN(ManualCardProcessingTest)
#include "ManualCardProcessingTest.moc"
