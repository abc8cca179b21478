/*
 * Drives the charge reducer through a test store built on DomainFakes: each send gives an action
 * and the exact state change it must make, and each receive names an action that an effect must
 * feed back, with its own change. The tests cover how amount, sales tax and tip become the total
 * handed to the Tap to Pay step, what a reset clears and keeps, which failure card follows a
 * failed charge, how login settings and the onboarding flag are taken, and how calls to the
 * outside world reach the fakes. The store fails on any change or fed-back action it was not told
 * of, so every step has to be listed, in order.
 */
#include <QJsonObject>
#include <QTest>

#include "DomainFakes.h"
#include "FlowFixture.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;

// Registered so that these types can be table columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<QM::Architecture::TipAmount>)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)
Q_DECLARE_METATYPE(QM::Architecture::TapToPay::TransactionType)
Q_DECLARE_METATYPE(QM::Architecture::Postsale::State::Failure)

namespace {

// Empty text stands for an absent value, so table cells can leave a tax or tip out.
std::optional<Decimal> decimal(const char* text) {
    if (!*text) return std::nullopt;
    return Decimal::literal(text);
}

// Navigation stack holding the given screens in the order given.
Navigation screens(std::initializer_list<Kind> kinds) { return Navigation::navigate(kinds); }

// A network failure with the given Qt error code and a fixed message.
APIError networkError(QNetworkReply::NetworkError code) {
    return APIError::network(NetworkError{code, QStringLiteral("failed")});
}

} // namespace

// The money of one charge: amount, sales tax, tip and total, as the charge screens build it,
// each step checked against the whole state it leaves.
class ChargeTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the typed amount, the tax rate, whether this charge is taxed, whether tips
    // are on and the tip chosen, then the expected tax, tip and total; an empty expected cell
    // means that value is absent.
    void total_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("taxRate");
        QTest::addColumn<bool>("taxThisCharge");
        QTest::addColumn<bool>("tipsOn");
        QTest::addColumn<std::optional<TipAmount>>("tip");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("tipAmount");
        QTest::addColumn<QString>("total");

        // A percentage tip, wrapped as the optional that the tip column holds.
        const auto pct = [](const char* p) {
            return std::optional<TipAmount>(TipAmount::percentage(Decimal::literal(p)));
        };
        // 10.00 at 8.25 %: tax 0.825 up to 0.83; 15 % of 10.83 is 1.6245, up to 1.63.
        QTest::newRow("worked example") << "10.00"
                                        << "0.0825" << true << true << pct("0.15") << "0.83"
                                        << "1.63"
                                        << "12.46";
        // Tax off: there is no tax, so the tip is 15 % of 10.00, 1.50, and the total is 11.50.
        QTest::newRow("tax off for this charge") << "10.00"
                                                 << "0.0825" << false << true << pct("0.15") << ""
                                                 << "1.50"
                                                 << "11.50";
        // 9.99 × 0.06 = 0.5994, up to 0.60; tips are off, so there is no tip and the total is
        // 10.59.
        QTest::newRow("tax rounds up") << "9.99"
                                       << "0.06" << true << false << std::optional<TipAmount>() << "0.60"
                                       << ""
                                       << "10.59";
        // 10.00 × 0.15501 = 1.5501 goes up to 1.56, not down to 1.55.
        QTest::newRow("tip rounds up") << "10.00"
                                       << "0.06" << false << true << pct("0.15501") << ""
                                       << "1.56"
                                       << "11.56";
        // TipAmount::none gives a tip of 0, not an absent one: 10.00 + 0.60 + 0 = 10.60.
        QTest::newRow("no tip chosen") << "10.00"
                                       << "0.06" << true << true << std::optional<TipAmount>(TipAmount::none())
                                       << "0.60"
                                       << "0"
                                       << "10.60";
        // A custom tip is added as given: 20.00 + 2.50 = 22.50.
        QTest::newRow("custom tip") << "20.00"
                                    << "0.06" << false << true
                                    << std::optional<TipAmount>(TipAmount::customTip(amount("2.5"))) << ""
                                    << "2.50"
                                    << "22.50";
        // A zero amount still gets a tax value of 0 when the charge is taxed.
        QTest::newRow("zero amount with tax") << "0"
                                              << "0.06" << true << false << std::optional<TipAmount>() << "0"
                                              << ""
                                              << "0";
        // 1.20 × 0.5 = 0.60 exactly, so nothing is rounded.
        QTest::newRow("exact cents stay") << "1.20"
                                          << "0.5" << true << false << std::optional<TipAmount>() << "0.60"
                                          << ""
                                          << "1.80";
    }
    void total() {
        QFETCH(QString, amount);
        QFETCH(QString, taxRate);
        QFETCH(bool, taxThisCharge);
        QFETCH(bool, tipsOn);
        QFETCH(std::optional<TipAmount>, tip);
        QFETCH(QString, tax);
        QFETCH(QString, tipAmount);
        QFETCH(QString, total);
        // The table's decimal texts become the typed amount and the tax rate.
        const auto typed = PaymentAmount::of(Decimal::literal(amount.toLatin1()));
        const auto rate = Decimal::literal(taxRate.toLatin1());

        DomainFakes fakes;
        auto store = fakes.store();
        // EnableTips only sets the flag; SetTaxRate makes an effect feed back CalculateSalesTax,
        // which changes nothing at this point.
        store.send(Actions::EnableTips{tipsOn}, [&](State& s) { s.isTipsEnabled = tipsOn; });
        store.send(Actions::SetTaxRate{rate}, [&](State& s) { s.taxRate = rate; });
        store.receive(Actions::CalculateSalesTax{});
        store.send(Actions::EnableSalesTaxForThisTransaction{taxThisCharge},
                   [&](State& s) { s.isSalesTaxEnabledForThisTransaction = taxThisCharge; });
        // With no amount typed yet, the per-charge switch alone decides the tax: 0 when it is on,
        // absent when it is off.
        store.receive(Actions::CalculateSalesTax{},
                      [&](State& s) { s.salesTaxAmount = taxThisCharge ? std::optional(Decimal(0)) : std::nullopt; });
        store.send(Actions::PaymentAmountInput{typed}, [&](State& s) { s.paymentAmountInput = typed; });
        // Typing the amount recomputes the tax, giving the row's expected tax.
        store.receive(Actions::CalculateSalesTax{}, [&](State& s) { s.salesTaxAmount = decimal(tax.toLatin1()); });
        // A send without a closure asserts that the state is left exactly as it is.
        store.send(Actions::SetTransactionType{TransactionType::tapToPay});
        store.send(Actions::StartTransaction{});
        if (tipsOn) {
            // The first start asks for a tip; choosing one starts the charge again.
            store.receive(Actions::ShowTips{}, [](State& s) { s.navigation = screens({Kind::presale, Kind::tips}); });
            // The chosen tip is stored as its computed amount, for example 1.63 in the worked
            // example, and the fed-back StartTransaction then goes on to the charge.
            store.send(Actions::SetTipAmount{tip}, [&](State& s) { s.tipAmount = decimal(tipAmount.toLatin1()); });
            store.receive(Actions::StartTransaction{});
        }
        // The setup handed to Tap to Pay carries total, tip and tax; rows with tips off or tax off
        // give an absent tip or tax.
        const TransactionSetup setup{Decimal::literal(total.toLatin1()), decimal(tipAmount.toLatin1()),
                                     decimal(tax.toLatin1())};
        // Without an enabled merchant the Tap to Pay screen stays up with nothing running.
        store.receive(Actions::StartTapToPayTransaction{setup}, [](State& s) {
            s.navigation = screens({Kind::presale, Kind::tapToPay});
        });
    }

    // Each flip of the per-charge tax switch recomputes the tax at once: 10.00 at a rate of 0.06
    // gives 0.60 when it is on and no tax when it is off.
    void perChargeSwitchFollowsAtOnce() {
        DomainFakes fakes;
        auto store = fakes.store();
        store.send(Actions::PaymentAmountInput{amount("10.00")},
                   [](State& s) { s.paymentAmountInput = amount("10.00"); });
        store.receive(Actions::CalculateSalesTax{});
        store.send(Actions::EnableSalesTaxForThisTransaction{true},
                   [](State& s) { s.isSalesTaxEnabledForThisTransaction = true; });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = decimal("0.60"); });
        store.send(Actions::EnableSalesTaxForThisTransaction{false},
                   [](State& s) { s.isSalesTaxEnabledForThisTransaction = false; });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount.reset(); });
        // Turning the merchant's setting on leaves the per-charge switch off.
        store.send(Actions::EnableSalesTaxForThisTransaction{true},
                   [](State& s) { s.isSalesTaxEnabledForThisTransaction = true; });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = decimal("0.60"); });
        // Although the per-charge switch was just on, EnableSalesTax{true} sets it back to false,
        // and the recomputed tax is absent.
        store.send(Actions::EnableSalesTax{true}, [](State& s) { s.isSalesTaxEnabledForThisTransaction = false; });
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount.reset(); });
    }

    // A custom tip of 2.555 is stored with all three decimals, and the total 10.00 + 2.555 =
    // 12.555 is not rounded to cents; with the per-charge switch off there is no tax.
    void customTipIsKeptAsTyped() {
        DomainFakes fakes;
        auto store = fakes.store();
        store.send(Actions::EnableTips{true}, [](State& s) { s.isTipsEnabled = true; });
        store.send(Actions::PaymentAmountInput{amount("10.00")},
                   [](State& s) { s.paymentAmountInput = amount("10.00"); });
        store.receive(Actions::CalculateSalesTax{});
        store.send(Actions::CustomTipAmountInput{amount("2.555")}, [](State& s) {
            s.customTipAmountInput = amount("2.555");
            s.tipAmount = decimal("2.555");
        });
        // A tip is already there: the charge starts without asking again.
        store.send(Actions::StartTransaction{});
        store.receive(Actions::StartTapToPayTransaction{{Decimal::literal("12.555"), decimal("2.555"), std::nullopt}},
                      [](State& s) {
                          s.navigation = screens({Kind::presale, Kind::tapToPay});
                      });
    }

    // With tips on, clearing the tip opens the tips screen and feeds back StartTransaction, which
    // asks for a tip again through ShowTips; that last step changes nothing because the tips
    // screen is already up.
    void nilTipAsksAgain() {
        DomainFakes fakes;
        auto store = fakes.store();
        store.send(Actions::EnableTips{true}, [](State& s) { s.isTipsEnabled = true; });
        store.send(Actions::SetTipAmount{std::nullopt}, [](State& s) {
            s.navigation = screens({Kind::presale, Kind::tips});
        });
        store.receive(Actions::StartTransaction{});
        store.receive(Actions::ShowTips{});
    }

    // A reset drops what belongs to the charge just made, and keeps the switches, the transaction
    // type and the unsynced sales.
    void resetClearsTheChargeButKeepsItsSwitches() {
        DomainFakes fakes;
        State charged = State::initial(true);
        charged.navigation = screens({Kind::presale, Kind::tapToPay});
        charged.paymentAmountInput = amount("10.00");
        charged.isSalesTaxEnabledForThisTransaction = true;
        charged.salesTaxAmount = decimal("0.60");
        charged.tipAmount = decimal("0");
        charged.customTipAmountInput = amount("1.00");
        charged.cardRef = QStringLiteral("REF");
        charged.kountSessionID = QStringLiteral("KOUNT");
        charged.postsaleState = Postsale::State{};
        charged.transactionType = TransactionType::manualCardEntry;
        charged.unsyncedSales = {ProcessorSale{QUuid::createUuid(), QStringLiteral("PROC-1"), std::nullopt}};
        auto store = fakes.store(charged);

        // Fields that both resets clear; the amount, navigation, switches, transaction type and
        // unsynced sales are left untouched by this part.
        const auto cleared = [](State& s) {
            s.customTipAmountInput = PaymentAmount::empty();
            s.tipAmount.reset();
            s.salesTaxAmount.reset();
            s.postsaleState.reset();
            s.cardRef.reset();
            s.kountSessionID.reset();
        };
        // With both flags false only those fields go; the amount of 10.00 and the per-charge
        // switch stay, so the tax is recomputed to 0.60.
        store.send(Actions::ResetPaymentState{false, false}, cleared);
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = decimal("0.60"); });

        // Back to the charge screen with the amount cleared; a kept sale still waits for its sync.
        store.send(Actions::ResetPaymentState{true, true}, [&](State& s) {
            // With both flags true the reset also returns to the presale screen alone and empties
            // the amount.
            cleared(s);
            s.navigation = screens({Kind::presale});
            s.paymentAmountInput = PaymentAmount::empty();
        });
        // A zero amount taxes to 0, not nil.
        store.receive(Actions::CalculateSalesTax{}, [](State& s) { s.salesTaxAmount = decimal("0"); });
    }

    // The failure card speaks of the charge just attempted: approved but not recorded only when this
    // charge's own sale was approved; "may have been charged" only when the charge itself went out
    // and no answer says how it ended. A kept older sale changes nothing.
    void failureCardOfThisCharge_data() {
        using F = Postsale::State::Failure;
        // Each row gives the transaction type, whether this charge's own sale was approved,
        // whether an older unsynced sale is kept, the error the charge failed with and the
        // expected failure card.
        QTest::addColumn<TransactionType>("road");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("olderSaleKept");
        QTest::addColumn<APIError>("error");
        QTest::addColumn<F>("failure");
        const auto keyed = TransactionType::manualCardEntry;
        const auto tapToPay = TransactionType::tapToPay;
        const auto refused = APIError::response(ResponseError{500, QStringLiteral("failed"), std::nullopt});
        // Approval of this charge's own sale decides the card whatever the error, with or without
        // an older sale.
        QTest::newRow("approved, record fails") << tapToPay << true << false << refused << F::approvedButUnrecorded;
        QTest::newRow("approved, record fails, older sale kept")
            << tapToPay << true << true << refused << F::approvedButUnrecorded;
        // A kept older sale without approval of this one gives a plain failure, on both roads.
        QTest::newRow("create refused, older sale kept") << tapToPay << false << true << refused << F::failed;
        QTest::newRow("keyed refused, older sale kept") << keyed << false << true << refused << F::failed;
        // A closed connection on Tap to Pay is a plain failure, while the same error on the keyed
        // road below leaves the outcome unknown.
        QTest::newRow("create dropped: no card read")
            << tapToPay << false << false << networkError(QNetworkReply::RemoteHostClosedError) << F::failed;
        // A processor answer missing its value leaves the outcome unknown, as does an underlying
        // error with the outcome-unknown code; a different underlying code is a plain failure.
        QTest::newRow("processor answer without outcome")
            << tapToPay << false << false << APIError::processor(ProcessorError::missingValue()) << F::outcomeUnknown;
        QTest::newRow("processor charge without answer")
            << tapToPay << false << true
            << APIError::processor(ProcessorError::underlying(
                   UnderlyingError{"QM.Reader", UnderlyingError::outcomeUnknownCode, "Unknown Error", std::nullopt}))
            << F::outcomeUnknown;
        QTest::newRow("processor read failed")
            << tapToPay << false << false
            << APIError::processor(ProcessorError::underlying(UnderlyingError{"QM.Reader", 2, "No card", std::nullopt}))
            << F::failed;
        QTest::newRow("keyed dropped after sending")
            << keyed << false << true << networkError(QNetworkReply::RemoteHostClosedError) << F::outcomeUnknown;
        // On the keyed road a time-out or an unreadable answer leaves the outcome unknown, while a
        // refused connection or an unknown host gives a plain failure.
        QTest::newRow("keyed timed out") << keyed << false << false << networkError(QNetworkReply::TimeoutError)
                                         << F::outcomeUnknown;
        QTest::newRow("keyed answer unreadable")
            << keyed << false << false << APIError::decoding(DecodingError{"data", "cut short"}) << F::outcomeUnknown;
        QTest::newRow("keyed connection refused")
            << keyed << false << false << networkError(QNetworkReply::ConnectionRefusedError) << F::failed;
        QTest::newRow("keyed host unknown")
            << keyed << false << false << networkError(QNetworkReply::HostNotFoundError) << F::failed;
    }
    void failureCardOfThisCharge() {
        QFETCH(TransactionType, road);
        QFETCH(bool, approved);
        QFETCH(bool, olderSaleKept);
        QFETCH(APIError, error);
        QFETCH(Postsale::State::Failure, failure);
        DomainFakes fakes;
        State charging = State::initial(true);
        charging.navigation = screens({Kind::presale, Kind::tapToPay});
        charging.isSaleInProgress = true;
        // The attempt records its road and, only when approved, the UUID of this charge's own
        // sale, which is also among the unsynced sales.
        charging.chargeAttempt = ChargeAttempt{road, std::nullopt};
        if (olderSaleKept)
            charging.unsyncedSales << ProcessorSale{QUuid::createUuid(), QStringLiteral("OLD"), std::nullopt};
        if (approved) {
            const ProcessorSale sale{QUuid::createUuid(), QStringLiteral("NEW"), std::nullopt};
            charging.unsyncedSales << sale;
            charging.chargeAttempt->approvedSale = sale.uuid;
        }
        auto store = fakes.store(charging);
        // Any failure ends the sale, stores the expected failure card in the postsale state and
        // pushes the postsale screen over presale and Tap to Pay.
        store.send(Actions::TransactionComplete{Result<Transaction, APIError>::failure(error)}, [&](State& s) {
            s.isSaleInProgress = false;
            s.postsaleState = Postsale::State{std::nullopt, failure};
            s.navigation = Navigation::navigate({Navigation::Configuration::of(Kind::presale),
                                                 Navigation::Configuration::of(Kind::tapToPay),
                                                 Navigation::Configuration::postsale(false)});
        });
        // Only a plain failure goes on to the retry checks.
        if (failure != Postsale::State::Failure::failed) return;
        // Try Again goes back to the charge screen with the amount kept; no kept sale is synced in its place.
        store.send(Actions::Postsale{Postsale::Actions::RetryTransaction{}});
        // The retry comes back as the top-level RetryTransaction, which leaves only presale on the
        // stack and changes nothing else.
        store.receive(Actions::RetryTransaction{}, [](State& s) { s.navigation = screens({Kind::presale}); });
    }

    // Each row gives the settings object in the login reply, or none, and the tips flag, tax flag
    // and rate the state should take; a percentage text such as "8.25" becomes the rate 0.0825.
    void loginSettings_data() {
        QTest::addColumn<std::optional<QJsonObject>>("settings");
        QTest::addColumn<bool>("tips");
        QTest::addColumn<bool>("salesTax");
        QTest::addColumn<QString>("taxRate");
        QTest::newRow("8.25 percent") << std::optional<QJsonObject>(Backend::settings(true, true, "8.25")) << true
                                      << true << "0.0825";
        QTest::newRow("7 percent is exact")
            << std::optional<QJsonObject>(Backend::settings(false, true, "7")) << false << true << "0.07";
        // Without settings the login turns tips and tax off and sets the rate to 0.03.
        QTest::newRow("no settings") << std::optional<QJsonObject>() << false << false << "0.03";
    }
    void loginSettings() {
        QFETCH(std::optional<QJsonObject>, settings);
        QFETCH(bool, tips);
        QFETCH(bool, salesTax);
        QFETCH(QString, taxRate);
        // The login reply is built by the backend fake and decoded as the app would decode it; the
        // decode must succeed.
        const auto login = Json::decode<LoginResponse>(Backend::login(Backend::enabled(), settings));
        QVERIFY(login.isSuccess());

        // A device not onboarded yet: the settings are taken and the card education comes next.
        DomainFakes fakes;
        // The last argument sets isPreviouslyOnboarded, as the next test checks; the tax switch
        // starts on at a 0.06 rate, so the login has to change both.
        auto store = fakes.store(State::initial(false), false);
        QVERIFY(store.state().isSalesTaxEnabled);
        QCOMPARE(store.state().taxRate, Decimal::literal("0.06"));
        // Receiving the delayed login finishes the login state, takes its settings, moves to card
        // education and marks the initial load finished, all in one step.
        store.send(Actions::ReceiveLoginPostDelay{login.value()}, [&](State& s) {
            s.loginState.finish(Result<LoginResponse, APIError>::success(login.value()));
            s.isTipsEnabled = tips;
            s.isSalesTaxEnabled = salesTax;
            s.taxRate = Decimal::literal(taxRate.toLatin1());
            s.navigation = screens({Kind::cardEducation});
            InitialLoad<Action>::assign(InitialLoad<Action>::finished(), s.initialLoad);
        });
    }

    // Whether the reader was set up before comes from the state the entry made: defaults that
    // say otherwise behind the reducer's back change nothing.
    void onboardingIsReadFromTheState_data() {
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("set up before: the processor is set up") << true;
        QTest::newRow("never set up: the card education comes first") << false;
    }
    void onboardingIsReadFromTheState() {
        QFETCH(bool, onboarded);
        // No terminal: the processor's set-up stops at once, without reaching a processor.
        const auto login =
            Json::decode<LoginResponse>(Backend::login(Backend::enabled(Backend::fiservCredential(), false)));
        QVERIFY(login.isSuccess());
        DomainFakes fakes;
        // The state takes the flag first; the defaults are then set to the opposite, so a reducer
        // that read the defaults would take the wrong branch and the expected changes would not
        // match.
        auto store = fakes.store(State::initial(false), onboarded);
        QCOMPARE(store.state().isPreviouslyOnboarded, onboarded);
        store.environment().defaults.setPreviouslyOnboarded(!onboarded);
        store.send(Actions::ReceiveLoginPostDelay{login.value()}, [&](State& s) {
            s.loginState.finish(Result<LoginResponse, APIError>::success(login.value()));
            s.isTipsEnabled = false;
            s.isSalesTaxEnabled = false;
            s.taxRate = Decimal::literal("0.03");
            // Onboarded: the navigation does not change here; the processor set-up follows as a
            // fed-back action instead.
            if (onboarded) return;
            s.navigation = screens({Kind::cardEducation});
            InitialLoad<Action>::assign(InitialLoad<Action>::finished(), s.initialLoad);
        });
        // The set-up's failure screen is the processor tests' business; here only that it comes.
        if (onboarded) store.receive(Actions::SetupProcessor{}, [&](State& s) { s = store.state(); });
    }

    // The test store itself: a change it was not told of, and an action left unreceived, fail.
    void testStoreFailsOnWhatItWasNotTold() {
        DomainFakes fakes;
        auto store = fakes.store();
        // QEXPECT_FAIL with Continue marks the next check's failure as expected and lets the test
        // go on: a send without a change fails because the amount did change.
        QEXPECT_FAIL("", "the amount's change was not expected", Continue);
        store.send(Actions::PaymentAmountInput{amount("1.00")});
        QEXPECT_FAIL("", "calculateSalesTax was not received", Continue);
        // finish checks that no fed-back action is left; the CalculateSalesTax that the amount
        // input caused is still pending, so this fails as expected.
        store.finish();
    }

    // Every call into the world is an effect on the environment: the fakes see each one.
    void worldCallsGoThroughTheEnvironment() {
        DomainFakes fakes;
        auto store = fakes.store();
        const QUrl help(QStringLiteral("https://quillmark.example/help"));
        // Opening a URL changes no state; the fake records the URL instead.
        store.send(Actions::OpenURL{help});
        QCOMPARE(fakes.openedURLs, QList<QUrl>{help});

        const auto error = ManualCardEntryError::of(ManualCardEntryError::Kind::timeout);
        // Counted before the failure, so that exactly one tracked event must be added by it.
        const auto tracked = fakes.trackedEvents.size();
        // A keyed-entry failure shows the decline on the manual card entry screen over presale.
        store.send(Actions::ManualCardEntryFailed{error}, [&](State& s) {
            s.manualCardEntryError = error;
            s.isShowingTransactionDeclined = true;
            s.navigation = screens({Kind::presale, Kind::manualCardEntry});
        });
        QCOMPARE(fakes.trackedEvents.size(), tracked + 1);

        // Loading finished starts the token refresh on the test clock, a second start replaces
        // it; closing stops it.
        const auto running = store.runningEffects();
        for (int start = 0; start < 2; ++start) {
            store.send(Actions::LoadingFinished{}, [&](State& s) {
                s.navigation = screens({Kind::presale});
                InitialLoad<Action>::assign(InitialLoad<Action>::finished(), s.initialLoad);
            });
            // After each start the count is one above the baseline, so the second start replaced
            // the refresh rather than adding another.
            QCOMPARE(store.runningEffects(), running + 1);
        }
        // Closing stops the refresh, bringing the count back to the baseline, and the fake records
        // the user-initiated dismissal.
        store.send(Actions::CloseTapToPay{DismissalReason::userInitiated}, [](State& s) { s.isClosed = true; });
        QCOMPARE(store.runningEffects(), running);
        QCOMPARE(fakes.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
    }
};

QTEST_GUILESS_MAIN(ChargeTest)
#include "ChargeTest.moc"
