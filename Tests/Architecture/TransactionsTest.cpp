#include <QTest>

#include "FlowFixture.h"

using namespace QM;
using namespace QM::DomainTest;

namespace {

using Reply = Test::TestServer::Reply;
using Visible = QM::Receipt::InputVisibility::VisibleState;
namespace Details = TransactionDetails::Actions;

const QString kTransactionPath = QStringLiteral("/ttp/v3/transactions/") + Backend::transactionUuid();

Transaction backendTransaction() { return *Json::decode<Transaction>(Backend::transaction()).valueIfPresent(); }

// Opens the backend's payment from the list, as the merchant does.
void openPayment(Flow& flow) {
    flow.send(Actions::SelectTransaction{backendTransaction()});
    QVERIFY(flow.state().selectedTransaction);
}

void sendToDetails(Flow& flow, const TransactionDetails::Action& action) {
    flow.send(Actions::TransactionDetails{action});
}

void sendToReceipt(Flow& flow, const QM::Receipt::Action& action) { sendToDetails(flow, Details::Receipt{action}); }

const TransactionDetails::State& details(const Flow& flow) { return *flow.state().selectedTransaction; }

QM::Receipt::InputVisibility visible(Visible state) { return QM::Receipt::InputVisibility::visible(state); }

void routeSlowly(Flow& flow, const QString& method, const QString& path, QByteArray body, int status = 200) {
    flow.server.route(method, path, [body, status](const Test::TestServer::Request&) {
        Reply reply(status, body);
        reply.delayMs = 100;
        return reply;
    });
}

} // namespace

// Receipts, cancels and refunds of one payment over the local backend.
class TransactionsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(flow_.emplace().reachPresale()); }
    void cleanup() { flow_.reset(); }

    // A second send while one runs, or while a failure waits for its follow-up, sends nothing
    // and leaves the first request's outcome and follow-up in charge.
    void receiptSentOnceAtATime() {
        Flow& flow = *flow_;
        openPayment(flow);
        routeSlowly(flow, "POST", kTransactionPath + "/receipt", Backend::failed(500), 500);
        const auto input = EmailOrPhoneInput::make(QStringLiteral("payer@example.com"), std::nullopt);
        sendToReceipt(flow, QM::Receipt::Actions::ReceiptInput{input});
        const QUuid id = details(flow).transaction.uuid;
        sendToReceipt(flow, QM::Receipt::Actions::SendReceiptRequest{id});
        sendToReceipt(flow, QM::Receipt::Actions::SendReceiptRequest{id});
        QVERIFY(flow.waitUntil([&] { return details(flow).receipt.inputVisibility == visible(Visible::failure); }));
        // Pressed again while the failure shows.
        sendToReceipt(flow, QM::Receipt::Actions::SendReceiptRequest{id});
        QCOMPARE(details(flow).receipt.inputVisibility, visible(Visible::failure));
        QTest::qWait(150);
        QCOMPARE(flow.server.requestsTo(kTransactionPath + "/receipt").size(), 1);

        flow.clock->advance(std::chrono::milliseconds(2000));
        QCOMPARE(details(flow).receipt.inputVisibility, visible(Visible::idle));
        QCOMPARE(details(flow).receipt.input, input);
        // Back in the idle form the same contact can be sent again.
        routeSlowly(flow, "POST", kTransactionPath + "/receipt", Backend::envelope(Backend::transaction()));
        sendToReceipt(flow, QM::Receipt::Actions::SendReceiptRequest{id});
        QCOMPARE(details(flow).receipt.inputVisibility, visible(Visible::loading));
        QVERIFY(flow.waitUntil([&] { return details(flow).receipt.inputVisibility == visible(Visible::success); }));
        QCOMPARE(flow.server.requestsTo(kTransactionPath + "/receipt").size(), 2);
    }

    // A text receipt goes to the number in its international form, read for the configured region.
    void textReceiptInInternationalForm() {
        Flow& flow = *flow_;
        openPayment(flow);
        flow.answer("POST", "transactions/" + Backend::transactionUuid() + "/receipt",
                    Backend::envelope(Backend::transaction()));
        const QString typed = QStringLiteral("(415) 555-2671");
        const auto input = EmailOrPhoneInput::make(typed, PhoneNumber::parse(typed, QStringLiteral("US")));
        QVERIFY(input.isValid);
        sendToReceipt(flow, QM::Receipt::Actions::ReceiptInput{input});
        sendToReceipt(flow, QM::Receipt::Actions::SendReceiptRequest{details(flow).transaction.uuid});
        QVERIFY(flow.waitUntil([&] { return details(flow).receipt.inputVisibility == visible(Visible::success); }));
        const auto sent = flow.server.requestsTo(kTransactionPath + "/receipt");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(Flow::body(sent.first()).value("PhoneNumber").toString(), QStringLiteral("+14155552671"));
        QVERIFY(!Flow::body(sent.first()).contains("EmailAddress"));
    }

    // A confirmed cancel or refund tapped twice goes out once; the payment changes only when the
    // backend's answer arrives, a second after the success shows.
    void cancelOrRefundGoesOutOnce_data() {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancel") << false << QStringLiteral("/cancel") << QStringLiteral("Canceled");
        QTest::newRow("refund") << true << QStringLiteral("/refund") << QStringLiteral("Refunded");
    }
    void cancelOrRefundGoesOutOnce() {
        QFETCH(bool, refund);
        QFETCH(QString, route);
        QFETCH(QString, status);
        Flow& flow = *flow_;
        openPayment(flow);
        auto changed = Backend::transaction();
        changed.insert("status", status);
        routeSlowly(flow, "PUT", kTransactionPath + route, Backend::envelope(changed));
        const TransactionDetails::Action action = refund ? TransactionDetails::Action{Details::RefundTransaction{}}
                                                         : TransactionDetails::Action{Details::CancelTransaction{}};
        sendToDetails(flow, action);
        sendToDetails(flow, action);
        QVERIFY(details(flow).transactionUpdate.isInitialLoading());
        QVERIFY(flow.waitUntil([&] { return details(flow).transactionUpdate.value().has_value(); }));
        QTest::qWait(150);
        const auto sent = flow.server.requestsTo(kTransactionPath + route);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.isEmpty() || Flow::body(sent.first()).isEmpty());
        QCOMPARE(details(flow).transaction, backendTransaction());
        flow.clock->advance(std::chrono::milliseconds(1000));
        QCOMPARE(Transaction::rawValue(details(flow).transaction.status), status);
    }

    // Whatever way the backend fails, the payment stays as it was and the button comes back.
    void refusedCancelLeavesPayment_data() {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused") << 400 << Backend::failed(400);
        QTest::newRow("server error") << 500 << Backend::failed(500);
        QTest::newRow("malformed") << 200 << QByteArray("{\"result\": \"Success\", \"data\": {\"uuid\": 7");
        QTest::newRow("wrong shape") << 200 << Backend::envelope(QJsonObject{{"status", "Canceled"}});
    }
    void refusedCancelLeavesPayment() {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        Flow& flow = *flow_;
        openPayment(flow);
        flow.server.route("PUT", kTransactionPath + "/cancel",
                          [&](const Test::TestServer::Request&) { return Reply(httpStatus, body); });
        sendToDetails(flow, Details::CancelTransaction{});
        QVERIFY(flow.waitUntil([&] { return !details(flow).transactionUpdate.isLoading(); }));
        QVERIFY(details(flow).transactionUpdate.initialLoad() && !details(flow).transactionUpdate.isIdle());
        QCOMPARE(details(flow).transaction, backendTransaction());
        flow.clock->advance(std::chrono::milliseconds(2000));
        QVERIFY(details(flow).transactionUpdate.isIdle());
        QCOMPARE(details(flow).transaction, backendTransaction());
        QCOMPARE(flow.server.requestsTo(kTransactionPath + "/cancel").size(), 1);
    }

    // What the receipt field reads a typed text as, by the region a bare number is read in.
    void contactClassification_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("kind"); // "email", "sms" or "" for nothing valid
        QTest::addColumn<QString>("sentAs");
        QTest::newRow("address with spaces") << " payer@example.com "
                                             << "US"
                                             << "email"
                                             << "payer@example.com";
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
        QTest::newRow("same digits in GB") << "(415) 555-2671"
                                           << "GB"
                                           << ""
                                           << "";
        QTest::newRow("GB number") << "07400 123456"
                                   << "GB"
                                   << "sms"
                                   << "+447400123456";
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
        QCOMPARE(input.emailOrPhone, typed.trimmed());
        QCOMPARE(input.isValid, !kind.isEmpty());
        QCOMPARE(input.contactInfo.has_value(), !kind.isEmpty());
        if (!input.contactInfo) return;
        QCOMPARE(input.contactInfo->caseName(), kind);
        const QJsonObject body = ReceiptRequest{QUuid::createUuid(), *input.contactInfo}.toJson();
        QCOMPARE(body.value(kind == "email" ? "EmailAddress" : "PhoneNumber").toString(), sentAs);
    }

    // Numbers are read in a region the library knows: the configured one, or the device's own.
    void regionsFromTheLibrary() {
        const QStringList regions = PhoneNumber::supportedRegions();
        QVERIFY(regions.size() > 200);
        QVERIFY(regions.contains("US") && regions.contains("GB") && regions.contains("DE"));
        QCOMPARE(EmailOrPhoneInput::region(Configuration::TextReceiptRegion::of("GB")), QStringLiteral("GB"));
        QVERIFY(regions.contains(EmailOrPhoneInput::region(Configuration::TextReceiptRegion::current())));
    }

private:
    std::optional<Flow> flow_;
};

QTEST_GUILESS_MAIN(TransactionsTest)
#include "TransactionsTest.moc"
