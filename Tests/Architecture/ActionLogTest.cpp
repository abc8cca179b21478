/*
 * Tests the action logger wrapped around the Tap to Pay reducer. It checks each action's
 * description, the order of posted notifications against the state change, and how nested sends
 * are logged. It also checks that outside text is escaped and bounded and that receipt contacts
 * and card data are redacted. logged runs actions through loggingActions over a reducer that does
 * nothing, then collects the notification names posted other than userActivity plus the new log
 * lines. Log::shared() persists across tests, so each test records the entry count first and reads
 * only the entries after it.
 */
#include <QTest>

#include <Quillmark/Notifications.h>

#include "Architecture/TapToPay/SaleRecorder.h"
#include "Core/Log.h"
#include "FlowFixture.h"
#include "Harness/HostileText.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;

// Registers Action with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(QM::Architecture::TapToPay::Action)

namespace {

// The card number as typed, with spaces, and as bare digits; neither form may appear in the logged
// output.
const QString kCardNumber = QStringLiteral("4111 1111 1111 4242");
const QString kCardDigits = QStringLiteral("4111111111114242");

ManualCardExpandedProcessingDetails typedCard() {
    return {kCardNumber, QStringLiteral("Jane Payer"), QStringLiteral("11/29"), QStringLiteral("987"),
            QStringLiteral("94107")};
}

// A receipt contact typed in the postsale sheet, as the flow receives it.
Action receiptInput(const QString& typed) {
    // Wraps the typed text, with region "US", in the nested postsale → transaction details →
    // receipt path the flow receives.
    return Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Receipt{
        Receipt::Actions::ReceiptInput{EmailOrPhoneInput::typed(typed, QStringLiteral("US"))}}}};
}

// The log lines and notification names (userActivity aside) that the action logger writes for
// `actions`, run over a reducer that does nothing else.
QStringList logged(const QList<Action>& actions) {
    Flow flow;
    // A Flow provides the scripted environment and backend client the logger runs against.
    Environment environment = flow.scriptedEnvironment(flow.backend->client(), true);
    State state = State::initial(false);
    // The no-op reducer leaves the state unchanged and returns no effect, so only the logger's own
    // output is collected.
    const auto logger = loggingActions(TapToPayReducer(
        [](State&, const Action&, Environment&) -> std::optional<Effect<Action>> { return std::nullopt; }));
    QStringList out;
    // The observer is registered with an empty name and records every notification except
    // userActivity.
    auto all = NotificationCenter::defaultCenter().addObserver({}, [&](const Notification& n) {
        if (n.name != Notifications::userActivity()) out << n.name;
    });
    // Entry count before the run, so lines logged by earlier tests are skipped.
    const qsizetype before = Log::shared().entries().size();
    // Each effect the logger returns is discarded.
    for (const Action& action : actions) (void)logger(state, action, environment);
    for (const auto& entry : Log::shared().entries().mid(before)) out << entry.line;
    return out;
}

} // namespace

// What the action logger writes and posts for every Tap to Pay action.
class ActionLogTest : public QObject {
    Q_OBJECT

private slots:
    void descriptions_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("description");
        // Formats covered: the bare case name, a single argument, labelled fields, nested actions,
        // a navigation list, and a decimal in its literal form.
        QTest::newRow("no payload") << Action(Actions::LoadingFinished{}) << "loadingFinished";
        QTest::newRow("onboarding") << Action(Actions::FirstTimeReaderReady{}) << "firstTimeReaderReady";
        QTest::newRow("reason") << Action(Actions::PerformLogin{LoginReason::polling}) << "performLogin(polling)";
        QTest::newRow("labelled") << Action(Actions::ResetPaymentState{true, false})
                                  << "resetPaymentState(navigateBackToPresale: true, resetAmount: false)";
        QTest::newRow("nested") << Action(Actions::Postsale{
                                       Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}})
                                << "postsale(transactionDetails(done))";
        QTest::newRow("navigation") << Action(Actions::SynchronizeNavigation{
                                           Navigation::navigate({Kind::presale, Kind::tips})})
                                    << "synchronizeNavigation(navigate([presale, tips]))";
        QTest::newRow("decimal") << Action(Actions::SetTaxRate{Decimal::literal("0.0825")}) << "setTaxRate(0.0825)";
    }
    void descriptions() {
        QFETCH(Action, action);
        QFETCH(QString, description);
        QCOMPARE(TapToPay::description(action), description);
    }

    // Every action is posted under its own name, then as userActivity, before the state changes.
    void notificationsComeBeforeTheReducer() {
        Flow flow;
        QStringList seen;
        QList<Navigation> navigationSeen;
        // Records the state's navigation each time a notification arrives, to show it has not yet
        // changed.
        auto all = NotificationCenter::defaultCenter().addObserver({}, [&](const Notification& n) {
            seen << n.name;
            QVERIFY(n.userInfo.isEmpty());
            navigationSeen << flow.state().navigation;
        });
        flow.send(Actions::ShowSettings{});
        // The action's own name comes first, then userActivity, both without userInfo.
        QCOMPARE(seen, (QStringList{QStringLiteral("showSettings"), Notifications::userActivity()}));
        // Both notifications saw the starting navigation, so they were posted before the reducer
        // ran.
        for (const auto& navigation : navigationSeen) QCOMPARE(navigation, Navigation::navigate({Kind::start}));
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::settings}));
        QVERIFY(Log::shared().text().contains(QStringLiteral("*** Action: showSettings")));
    }

    // An effect's nested send is logged after the action that caused it.
    void nestedSendsFollowTheirCause() {
        Flow flow;
        QStringList names;
        auto all = NotificationCenter::defaultCenter().addObserver({}, [&](const Notification& n) {
            if (n.name != Notifications::userActivity()) names << n.name;
        });
        // The amount input triggers an effect that sends calculateSalesTax, which is logged after
        // its cause.
        flow.send(Actions::PaymentAmountInput{amount("5.00")});
        QCOMPARE(names.size(), 2);
        QVERIFY(names[0].startsWith(QStringLiteral("paymentAmountInput(")));
        QCOMPARE(names[1], QStringLiteral("calculateSalesTax"));
    }

    // The backend's free text, and what the payer types, reach the log and the notification
    // names quoted, escaped and cut, whatever they hold.
    void outsideTextsCannotForgeLinesOrNames_data() {
        QTest::addColumn<QString>("value");
        // One data row per hostile text from the test harness.
        for (const auto& hostile : Test::hostileTexts()) QTest::newRow(hostile.name) << hostile.value;
    }
    void outsideTextsCannotForgeLinesOrNames() {
        QFETCH(QString, value);
        Status status;
        // Three statuses carry the value: not enabled, WorldPay credentials, and Fiserv
        // credentials.
        status.value = Status::NotEnabled{value};
        Status::Enabled enabled;
        enabled.integration.processor.credential =
            ProcessorCredentials::worldPay(WorldPayCredentials{value, value, value, value, value, value});
        Status worldPay;
        worldPay.value = enabled;
        // Changing enabled after assigning it to worldPay.value leaves that status with the
        // WorldPay credentials.
        enabled.integration.processor.credential =
            ProcessorCredentials::fiserv(FiServCredentials{value, value, value, value});
        Status fiserv;
        fiserv.value = enabled;
        Transaction transaction = Transaction::random(QUuid::createUuid());
        transaction.card.logo = value;
        using Sale = Result<ProcessorSale, APIError>;
        using Recorded = Result<Transaction, APIError>;
        using Listed = Result<QList<Transaction>, APIError>;
        // Each action puts the value somewhere its description shows: status text, credentials,
        // session id, receipt input, card logo, error texts and manual-entry errors.
        const QList<Action> actions{
            Actions::ReceiveStatus{Result<Status, APIError>::success(status)},
            Actions::SetKountSessionID{value},
            receiptInput(value),
            Actions::ReceiveStatus{Result<Status, APIError>::success(worldPay)},
            Actions::ReceiveStatus{Result<Status, APIError>::success(fiserv)},
            Actions::ReceiveTransactionsResponse{Listed::success({transaction})},
            Actions::ReceiveTransactionsResponse{Listed::failure(APIError::response({500, value, value}))},
            Actions::PerformSaleComplete{Sale::failure(APIError::processor(ProcessorError::transactionDeclined(
                ProcessorResponseCode::fiserv(FiservResponseCode::declined, value))))},
            Actions::PerformSaleComplete{Sale::failure(
                APIError::processor(ProcessorError::underlying(UnderlyingError{value, 7, value, std::nullopt})))},
            Actions::TransactionComplete{Recorded::failure(APIError::unknown(UnderlyingError{value, 7, value, value}))},
            Actions::ReceiveKeptSaleSync{
                Recorded::failure(APIError::network(NetworkError{QNetworkReply::TimeoutError, value}))},
            Actions::ReceiveKeptSaleSync{Recorded::failure(APIError::encoding(EncodingError{value}))},
            Actions::ManualCardEntryFailed{
                ManualCardEntryError::carrying(ManualCardEntryError::Kind::kountError, value)},
            Actions::ManualCardEntryFailed{
                ManualCardEntryError::carrying(ManualCardEntryError::Kind::turnstileLoadFailed, value)},
        };
        // Each value is cut where it enters its description, not only by the line's own bound.
        for (const Action& action : actions)
            QVERIFY2(TapToPay::description(action).size() < 3000, qPrintable(TapToPay::description(action).left(300)));
        // Runs the actions through the no-op logger and collects their notification names and log
        // lines.
        QStringList lines = logged(actions);
        // With userActivity excluded, each action yields one notification name and one log line.
        QCOMPARE(lines.size(), 2 * actions.size());

        // The lines the flow writes for a failed answer or sale, and the recorder's line for a sale it
        // could not record, hold the same texts.
        const qsizetype before = Log::shared().entries().size();
        {
            // A second phase covers the flow's own lines for failed answers and the recorder's
            // line for a sale it could not record.
            Flow flow;
            flow.send(Actions::ReceiveTransactionsResponse{Listed::failure(APIError::response({500, value, value}))});
            flow.send(
                Actions::ReceiveKeptSaleSync{Recorded::failure(APIError::processor(ProcessorError::transactionDeclined(
                    ProcessorResponseCode::express(ExpressResponseCode::decline, value))))});
            // Makes the sync fail, so closing the recorder cannot record the sale.
            flow.backend->fail(ResourceID::syncTransaction, APIError::response({500, value, value}));
            SaleRecorder::close(std::make_shared<SaleRecorder>(), flow.backend->client(),
                                {ProcessorSale{QUuid::createUuid(), value, std::nullopt}});
        }
        int whole = 0; // lines that carry a short value to its end
        // Action lines are skipped here because the first phase already collected them.
        for (const auto& entry : Log::shared().entries().mid(before)) {
            if (entry.line.startsWith(QStringLiteral("*** Action: "))) continue;
            lines << entry.line;
            if (entry.line.contains(QStringLiteral("FORGED"))) ++whole;
        }
        // At least three lines must hold a short value uncut; values over 200 characters may be
        // cut in every line.
        QVERIFY(whole >= 3 || value.size() > 200);
        // Each line must pass hostileLineFault with a 4100 bound, which returns empty when it
        // finds no fault.
        for (const QString& line : lines)
            QVERIFY2(Test::hostileLineFault(line, 4100).isEmpty(), qPrintable(line.left(300)));
    }

    // The payer's address or number, typed for a receipt, never shows: not as it is typed,
    // nor once it is read as a contact.
    void receiptContactNeverShows() {
        // Sends every prefix of each contact, so both partial and complete inputs are logged.
        QList<Action> typing;
        for (const QString& typed : {QStringLiteral("payer@example.com"), QStringLiteral("+1 202 555 0142")})
            for (qsizetype n = 1; n <= typed.size(); ++n) typing << receiptInput(typed.left(n));
        const QString everything = logged(typing).join(QLatin1Char('\n'));
        // Once the typed text reads as a contact, validity and kind still show, but the contact
        // itself is redacted.
        QVERIFY(everything.contains(
            QStringLiteral("emailOrPhone: <redacted>, isValid: true, contactInfo: email(<redacted>)")));
        QVERIFY(everything.contains(QStringLiteral("contactInfo: sms(<redacted>)")));
        // Fragments of both contacts are absent from every line and name.
        for (const QString& contact :
             {QStringLiteral("payer@"), QStringLiteral("example.com"), QStringLiteral("555"), QStringLiteral("0142")})
            QVERIFY2(!everything.contains(contact), qPrintable(contact));
    }

    // No log line, notification name or analytics property carries the typed card.
    void cardDataNeverShows() {
        // Only this road's lines: earlier tests log random amounts that may hold any digits.
        const qsizetype before = Log::shared().entries().size();
        Flow flow;
        QStringList posted;
        QList<QVariantMap> userInfos;
        auto all = NotificationCenter::defaultCenter().addObserver({}, [&](const Notification& n) {
            posted << n.name;
            userInfos << n.userInfo;
        });
        // The road: start manual entry, set the card reference, fail the sale with 403, then fail
        // manual entry with a time-out.
        flow.send(Actions::StartManualCardProcessor{typedCard()});
        flow.send(Actions::SetCardRef{QStringLiteral("CARDREF-7f3a9c")});
        // The state keeps the card for the payment itself.
        QCOMPARE(flow.state().manualCardEntryDetails, typedCard());
        flow.send(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::failure(APIError::forbidden())});
        flow.send(Actions::ManualCardEntryFailed{ManualCardEntryError::of(ManualCardEntryError::Kind::timeout)});

        // The card number keeps only its last four digits, and the other card fields are redacted.
        const QString description = TapToPay::description(Actions::StartManualCardProcessor{typedCard()});
        QCOMPARE(
            description,
            QStringLiteral("startManualCardProcessor(ManualCardExpandedProcessingDetails(cardNumber: ****4242, "
                           "cardName: <redacted>, cardExp: <redacted>, cardCVV: <redacted>, cardZip: <redacted>))"));
        const QString chip =
            TapToPay::description(Actions::PerformSaleComplete{Result<ProcessorSale, APIError>::success(
                ProcessorSale{QUuid::createUuid(), QStringLiteral("PROC-1"), emvData()})});
        // A chip sale's EMV data stays out of its description.
        QVERIFY(!chip.contains(emvData()));
        // Nor the card API key of the merchant's status.
        const auto login = Json::decode<LoginResponse>(Backend::login(Backend::enabled()));
        QVERIFY(login.isSuccess());
        const QString loginText = TapToPay::description(Actions::ReceiveLoginPostDelay{login.value()});
        QVERIFY(loginText.contains(QStringLiteral("cdeApiKey: \"CDE-********6789\"")));
        QVERIFY(!loginText.contains(QStringLiteral("CDE-KEY-0123456789")));

        // Joins posted names, this road's log lines and every userInfo value into one text to
        // search.
        QString everything = posted.join(QLatin1Char('\n'));
        for (const auto& entry : Log::shared().entries().mid(before)) everything += QLatin1Char('\n') + entry.line;
        for (const auto& info : userInfos) {
            for (const auto& value : info) everything += value.toString();
        }
        // At least one notification was posted, so the userInfo check covered something.
        QVERIFY(userInfos.size() > 0);
        for (const QString& secret : {kCardDigits, kCardNumber, QStringLiteral("Jane Payer"), QStringLiteral("11/29"),
                                      QStringLiteral("94107"), QStringLiteral("CARDREF-7f3a9c")}) {
            QVERIFY2(!everything.contains(secret), qPrintable(secret));
        }
        QVERIFY(!everything.contains(QStringLiteral("cardCVV: 987")));
        // The 403 closed the flow, which then holds the card no more.
        QVERIFY(!flow.state().manualCardEntryDetails && !flow.state().cardRef);
    }
};

QTEST_GUILESS_MAIN(ActionLogTest)
#include "ActionLogTest.moc"
