/*
 * Tests the transaction details feature on its own TestStore with a TestClock and a TestBackend:
 * sending receipts, canceling and refunding, and how a typed contact is classified and sent. Each
 * Payment builds a fresh clock, a backend on that clock and a details store opened on the same
 * backend transaction, so advancing the clock is what releases delayed backend answers and timed
 * follow-up actions. A test sends actions together with the state change it expects, receives the
 * effects' actions in order, and then reads back the requests the backend recorded to check how
 * many went out and what they carried.
 */
#include <QTest>

#include "Architecture/TransactionDetails/TransactionDetailsReducer.h"
#include "DomainFakes.h"
#include "FlowFixture.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::DomainTest;

namespace {

using Visible = QM::Architecture::Receipt::InputVisibility::VisibleState;
namespace Details = TransactionDetails::Actions;
using DetailsState = TransactionDetails::State;
using DetailsAction = TransactionDetails::Action;
using DetailsStore = Test::TestStore<DetailsState, DetailsAction, TransactionDetails::Environment>;
using std::chrono::milliseconds;

// The details always open on this transaction, so comparing against it shows that the payment was
// left unchanged.
Transaction backendTransaction() { return transactionOf(Backend::transaction()); }

// The backend's transaction JSON with only its status replaced, for an answer that differs from
// the opened payment in that one field.
Transaction withStatus(const QString& status) {
    auto changed = Backend::transaction();
    changed.insert("status", status);
    return transactionOf(changed);
}

// Shorthand for a receipt input visibility in one of the visible states: loading, failure, success
// or idle.
QM::Architecture::Receipt::InputVisibility visible(Visible state) {
    return QM::Architecture::Receipt::InputVisibility::visible(state);
}

// Wraps a receipt sub-feature action as a details action, the form in which the combined reducer
// receives it.
DetailsAction receipt(const QM::Architecture::Receipt::Action& action) { return Details::Receipt{action}; }

// A refusal with the given status and the description "failed", built as the error a test expects
// to receive.
APIError refused(int status) {
    return APIError::response(ResponseError{status, QStringLiteral("failed"), std::nullopt});
}

// One payment opened from the list, on the details' own test store and the test backend.
struct Payment {
    // Members are initialised in declaration order: the backend needs the clock and the store's
    // environment needs both, so this order has to stay.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    std::shared_ptr<Test::TestBackend> backend = Test::TestBackend::make(clock);
    DetailsStore store{DetailsState(TransactionDetails::Source::transactionDetails, backendTransaction()),
                       TransactionDetails::detailsWithReceiptReducer(),
                       TransactionDetails::Environment{backend->client(), clock}};

    // Reads the uuid from the store's current transaction, which is the backend transaction the
    // store was opened on.
    QUuid id() const { return store.state().transaction.uuid; }
};

} // namespace

// Receipts, cancels and refunds of one payment, action by action; the backend answers on the
// test clock.
class TransactionsTest : public QObject {
    Q_OBJECT

private slots:
    // A second send while one runs, or while a failure waits for its follow-up, sends nothing
    // and leaves the first request's outcome and follow-up in charge.
    void receiptSentOnceAtATime() {
        Payment payment;
        auto& store = payment.store;
        // The first send is answered with a 500 only after 100 ms of test clock, so the second
        // send below happens while the first is still loading.
        payment.backend->answer(ResourceID::receipt, Backend::failed(500), 500, milliseconds(100));
        const auto input = EmailOrPhoneInput::make(QStringLiteral("payer@example.com"), std::nullopt);
        store.send(receipt(QM::Architecture::Receipt::Actions::ReceiptInput{input}),
                   [&](DetailsState& s) { s.receipt.input = input; });
        const auto loading = [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::loading); };
        store.send(receipt(QM::Architecture::Receipt::Actions::SendReceiptRequest{payment.id()}), loading);
        // Sent while the first request is loading, with no state change given for it.
        store.send(receipt(QM::Architecture::Receipt::Actions::SendReceiptRequest{payment.id()}));
        // Releases the scripted 500; the failure shows until a timed return to idle fires.
        payment.clock->advance(milliseconds(100));
        const auto failure = Result<Transaction, APIError>::failure(refused(500));
        store.receive(receipt(QM::Architecture::Receipt::Actions::ReceiveReceiptResponse{failure}),
                      [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::failure); });
        // Pressed again while the failure shows.
        store.send(receipt(QM::Architecture::Receipt::Actions::SendReceiptRequest{payment.id()}));
        // Neither repeat, during loading nor while the failure shows, produced a request.
        QCOMPARE(payment.backend->requestsTo(ResourceID::receipt).size(), 1);

        // 2000 ms on, the follow-up the failure scheduled returns the form to idle.
        payment.clock->advance(milliseconds(2000));
        store.receive(receipt(QM::Architecture::Receipt::Actions::MakeReceiptInputIdle{}),
                      [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::idle); });
        // Back in the idle form the same contact can be sent again.
        const auto sentTo = withStatus(QStringLiteral("Settled"));
        // Scripts a success for the next send, again after 100 ms.
        payment.backend->answer(ResourceID::receipt, Backend::envelope(Backend::transaction()), 200, milliseconds(100));
        store.send(receipt(QM::Architecture::Receipt::Actions::SendReceiptRequest{payment.id()}), loading);
        payment.clock->advance(milliseconds(100));
        store.receive(receipt(QM::Architecture::Receipt::Actions::ReceiveReceiptResponse{
                          Result<Transaction, APIError>::success(sentTo)}),
                      [](DetailsState& s) {
                          // A successful send clears the contact, whereas the failure above kept
                          // it.
                          s.receipt.input = EmailOrPhoneInput::empty();
                          s.receipt.inputVisibility = visible(Visible::success);
                      });
        // Opened from the list, the input comes back for another receipt.
        payment.clock->advance(milliseconds(2000));
        store.receive(receipt(QM::Architecture::Receipt::Actions::MakeReceiptInputIdle{}),
                      [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::idle); });
        const auto sent = payment.backend->requestsTo(ResourceID::receipt);
        QCOMPARE(sent.size(), 2);
        // The two requests are equal: the failure left the typed contact in place, so the second
        // send went to the same address.
        QCOMPARE(sent[1], sent[0]);
        QCOMPARE(sent[0].body()->value("EmailAddress").toString(), QStringLiteral("payer@example.com"));
    }

    // A text receipt goes to the number in its international form, read for the configured region.
    void textReceiptInInternationalForm() {
        Payment payment;
        auto& store = payment.store;
        payment.backend->answer(ResourceID::receipt, Backend::envelope(Backend::transaction()));
        const QString typed = QStringLiteral("(415) 555-2671");
        // Parsed for the US, the national form "(415) 555-2671" is expected to go out as
        // +14155552671.
        const auto input = EmailOrPhoneInput::make(typed, PhoneNumber::parse(typed, QStringLiteral("US")));
        QVERIFY(input.isValid);
        store.send(receipt(QM::Architecture::Receipt::Actions::ReceiptInput{input}),
                   [&](DetailsState& s) { s.receipt.input = input; });
        store.send(receipt(QM::Architecture::Receipt::Actions::SendReceiptRequest{payment.id()}),
                   [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::loading); });
        // This answer was scripted with no delay, so the response is received without advancing
        // the clock.
        store.receive(receipt(QM::Architecture::Receipt::Actions::ReceiveReceiptResponse{
                          Result<Transaction, APIError>::success(backendTransaction())}),
                      [](DetailsState& s) {
                          s.receipt.input = EmailOrPhoneInput::empty();
                          s.receipt.inputVisibility = visible(Visible::success);
                      });
        const auto sent = payment.backend->requestsTo(ResourceID::receipt);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body()->value("PhoneNumber").toString(), QStringLiteral("+14155552671"));
        // A phone contact fills only PhoneNumber; EmailAddress is left out of the body rather than
        // sent empty.
        QVERIFY(!sent[0].body()->contains("EmailAddress"));
        // The success also schedules its 2000 ms return to idle, received here so that no timed
        // action is left pending.
        payment.clock->advance(milliseconds(2000));
        store.receive(receipt(QM::Architecture::Receipt::Actions::MakeReceiptInputIdle{}),
                      [](DetailsState& s) { s.receipt.inputVisibility = visible(Visible::idle); });
    }

    // A confirmed cancel or refund tapped twice goes out once; the payment changes only when the
    // backend's answer arrives, a second after the success shows.
    void cancelOrRefundGoesOutOnce_data() {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancel") << false << QStringLiteral("Canceled");
        QTest::newRow("refund") << true << QStringLiteral("Refunded");
    }
    void cancelOrRefundGoesOutOnce() {
        QFETCH(bool, refund);
        QFETCH(QString, status);
        Payment payment;
        auto& store = payment.store;
        // Cancel and refund have separate routes; each row scripts and counts only its own.
        const auto route = refund ? ResourceID::refundTransaction : ResourceID::cancelTransaction;
        const Transaction changed = withStatus(status);
        auto changedJson = Backend::transaction();
        changedJson.insert("status", status);
        // The answer carries the new status, so a change to the payment can only have come from
        // this reply.
        payment.backend->answer(route, Backend::envelope(changedJson), 200, milliseconds(100));
        const DetailsAction action =
            refund ? DetailsAction{Details::RefundTransaction{}} : DetailsAction{Details::CancelTransaction{}};
        store.send(action, [](DetailsState& s) { s.transactionUpdate.startLoading(); });
        // A second tap while the update is loading, with no state change given; the single
        // recorded request below confirms that nothing went out.
        store.send(action);
        payment.clock->advance(milliseconds(100));
        const auto result = Result<Transaction, APIError>::success(changed);
        // The success finishes the update at once, yet the payment itself is not replaced, as the
        // comparison that follows shows.
        store.receive(Details::ReceiveTransactionUpdate{result},
                      [&](DetailsState& s) { s.transactionUpdate.finish(result); });
        QCOMPARE(store.state().transaction, backendTransaction());
        // One second later the delayed UpdateTransaction replaces the payment with the backend's
        // version.
        payment.clock->advance(milliseconds(1000));
        store.receive(Details::UpdateTransaction{changed}, [&](DetailsState& s) { s.transaction = changed; });
        QCOMPARE(payment.backend->requestsTo(route).size(), 1);
        const auto expected = refund ? Resource::refundTransaction(backendTransaction().uuid)
                                     : Resource::cancelTransaction(backendTransaction().uuid);
        QCOMPARE(payment.backend->requestsTo(route)[0], expected);
        // The request names the payment by its uuid and carries no body.
        QCOMPARE(expected.body(), std::nullopt);
    }

    // Whatever way the backend fails, the payment stays as it was and the button comes back. A
    // success is believed only under a 2xx: a body that says canceled or refunded under any other
    // status contradicts itself, and is no success.
    void refusedCancelLeavesPayment_data() {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << false << 400 << Backend::failed(400);
        QTest::newRow("server error") << false << 500 << Backend::failed(500);
        // Truncated JSON under a 200, so there is no transaction to decode.
        QTest::newRow("malformed") << false << 200 << QByteArray("{\"result\": \"Success\", \"data\": {\"uuid\": 7");
        // A well-formed envelope whose data holds only a status, not a whole transaction.
        QTest::newRow("wrong shape") << false << 200 << Backend::envelope(QJsonObject{{"status", "Canceled"}});
        for (const bool refund : {false, true}) {
            auto changed = Backend::transaction();
            changed.insert("status", refund ? "Refunded" : "Canceled");
            // Statuses outside 2xx, from informational and redirect codes to conflicts and server
            // errors, each answered with a body claiming the change succeeded.
            for (const int status : {101, 302, 304, 409, 422, 503})
                QTest::addRow("%s answered %d with success", refund ? "refund" : "cancel", status)
                    << refund << status << Backend::envelope(changed);
        }
    }
    void refusedCancelLeavesPayment() {
        QFETCH(bool, refund);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        Payment payment;
        auto& store = payment.store;
        const auto route = refund ? ResourceID::refundTransaction : ResourceID::cancelTransaction;
        // Answered with no delay, so the failure arrives without advancing the clock.
        payment.backend->answer(route, body, httpStatus);
        const DetailsAction action =
            refund ? DetailsAction{Details::RefundTransaction{}} : DetailsAction{Details::CancelTransaction{}};
        store.send(action, [](DetailsState& s) { s.transactionUpdate.startLoading(); });
        std::optional<APIError> error;
        // The error kind differs by row, so any failed ReceiveTransactionUpdate is accepted and
        // its error is captured to build the expected state.
        store.receiveWhere(
            [&](const DetailsAction& a) {
                const auto* update = std::get_if<Details::ReceiveTransactionUpdate>(&a);
                if (!update || update->result.isSuccess()) return false;
                error = update->result.error();
                return true;
            },
            [&](DetailsState& s) { s.transactionUpdate.finish(Result<Transaction, APIError>::failure(*error)); });
        // The failure shows and is not idle until its timed reset.
        QVERIFY(!store.state().transactionUpdate.isIdle());
        payment.clock->advance(milliseconds(2000));
        // 2000 ms after the failure, the update returns to idle so the button comes back.
        store.receive(Details::ResetTransactionToIdle{},
                      [](DetailsState& s) { s.transactionUpdate = Loadable<Transaction, APIError>::idle(); });
        QCOMPARE(store.state().transaction, backendTransaction());
        // Exactly one request went out and the payment is still the original.
        QCOMPARE(payment.backend->requestsTo(route).size(), 1);
    }

    // The details of a payment opened from the list go with the list's selection.
    void detailsEndWithTheirScreen() {
        DomainFakes fakes;
        State listed = State::initial(true);
        // Starts on the transactions list, pushed over the presale screen.
        listed.navigation = Navigation::navigate({Kind::presale, Kind::transactions});
        auto store = fakes.store(listed);
        store.send(Actions::SelectTransaction{backendTransaction()}, [](State& s) {
            s.selectedTransaction = DetailsState(TransactionDetails::Source::transactionDetails, backendTransaction());
            s.navigation = Navigation::navigate({Kind::presale, Kind::transactions, Kind::transactionDetails});
        });
        // OnDisappear drops the selected details, so the cancel sent after it has no details state
        // to act on.
        store.send(Actions::TransactionDetails{Details::OnDisappear{}},
                   [](State& s) { s.selectedTransaction.reset(); });
        // A details action after the screen has gone reaches only the core.
        store.send(Actions::TransactionDetails{Details::CancelTransaction{}});
        // The fake backend recorded no request, so that cancel started no effect.
        QVERIFY(fakes.backend->requests.isEmpty());
    }

    // What the receipt field reads a typed text as, by the region a bare number is read in.
    void contactClassification_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("kind"); // "email", "sms" or "" for nothing valid
        QTest::addColumn<QString>("sentAs");
        // Whitespace around the text is trimmed before classification, as the emailOrPhone
        // comparison below checks.
        QTest::newRow("address with spaces") << " payer@example.com "
                                             << "US"
                                             << "email"
                                             << "payer@example.com";
        // These rows mark the edges of the email rule: a second at sign is accepted, while a
        // missing dot after it or a space inside is not.
        QTest::newRow("two at signs") << "a@b@example.com"
                                      << "US"
                                      << "email"
                                      << "a@b@example.com";
        QTest::newRow("no dot after at") << "payer@example"
                                         << "US"
                                         << ""
                                         << "";
        QTest::newRow("space inside") << "pay er@example.com"
                                      << "US"
                                      << ""
                                      << "";
        QTest::newRow("US number") << "(415) 555-2671"
                                   << "US"
                                   << "sms"
                                   << "+14155552671";
        // The same digits are not a valid number in GB, so the region decides whether a bare
        // number is accepted.
        QTest::newRow("same digits in GB") << "(415) 555-2671"
                                           << "GB"
                                           << ""
                                           << "";
        QTest::newRow("GB number") << "07400 123456"
                                   << "GB"
                                   << "sms"
                                   << "+447400123456";
        // A leading plus makes the number international, so a GB number typed with the US region
        // still goes out as +447400123456.
        QTest::newRow("international prefix") << "+44 7400 123456"
                                              << "US"
                                              << "sms"
                                              << "+447400123456";
        QTest::newRow("digits valid nowhere") << "123"
                                              << "US"
                                              << ""
                                              << "";
        QTest::newRow("words") << "call me"
                               << "US"
                               << ""
                               << "";
        // Only spaces trim to empty, which is not valid.
        QTest::newRow("empty") << "   "
                               << "US"
                               << ""
                               << "";
    }
    void contactClassification() {
        QFETCH(QString, typed);
        QFETCH(QString, region);
        QFETCH(QString, kind);
        QFETCH(QString, sentAs);
        const auto input = EmailOrPhoneInput::typed(typed, region);
        // emailOrPhone keeps the trimmed text as typed; the normalised value appears only in the
        // request body.
        QCOMPARE(input.emailOrPhone, typed.trimmed());
        QCOMPARE(input.isValid, !kind.isEmpty());
        // isValid and contactInfo agree on every row: both hold exactly when a kind is expected.
        QCOMPARE(input.contactInfo.has_value(), !kind.isEmpty());
        if (!input.contactInfo) return;
        QCOMPARE(input.contactInfo->caseName(), kind);
        // Builds the real receipt request with a throwaway uuid to see which field the contact is
        // sent under and with what value.
        const QJsonObject body = ReceiptRequest{QUuid::createUuid(), *input.contactInfo}.toJson();
        QCOMPARE(body.value(kind == "email" ? "EmailAddress" : "PhoneNumber").toString(), sentAs);
    }

    // Numbers are read in a region the library knows: the configured one, or the device's own.
    void regionsFromTheLibrary() {
        const QStringList regions = PhoneNumber::supportedRegions();
        // The count and the three known regions check that the library's region list is actually
        // populated.
        QVERIFY(regions.size() > 200);
        QVERIFY(regions.contains("US") && regions.contains("GB") && regions.contains("DE"));
        // A configured region is used as it is given.
        QCOMPARE(EmailOrPhoneInput::region(Configuration::TextReceiptRegion::of("GB")), QStringLiteral("GB"));
        // The device's region can be anything, so it is only checked for membership in the
        // library's list.
        QVERIFY(regions.contains(EmailOrPhoneInput::region(Configuration::TextReceiptRegion::current())));
    }
};

QTEST_GUILESS_MAIN(TransactionsTest)
#include "TransactionsTest.moc"
