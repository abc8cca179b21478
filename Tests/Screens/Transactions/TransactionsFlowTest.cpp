#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "Architecture/ServedFlowFixture.h"
#include "Core/Setting.h"
#include "Screens/Common/LoadableAlertButton.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "Screens/Transactions/BannerView.h"
#include "Screens/Transactions/TransactionListModel.h"
#include "Screens/Transactions/TransactionSummaryScreen.h"
#include "Screens/Transactions/TransactionsScreen.h"
#include "TransactionsFixture.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::DomainTest;
using Screens::TapToPayFlowController;
using Screens::TransactionsScreen;
using Screens::TransactionSummaryScreen;
using Reply = Test::TestServer::Reply;

namespace {

const QString kPayment = QStringLiteral("/ttp/v3/transactions/") + Backend::transactionUuid();

QJsonObject backendPayment(const QString& status, std::optional<QString> requestDate = std::nullopt) {
    auto t = Backend::transaction(QStringLiteral("12.60"));
    t.insert("status", status);
    if (requestDate) t.insert("associatedTransactionRequestDate", *requestDate);
    return t;
}

// How the backend fails an operation: refusing it, never answering in time, or answering
// with a body that is not a payment.
enum class Fault { refused, timedOut, malformed };

Reply faulty(Fault fault) {
    switch (fault) {
    case Fault::refused: return Reply(422, Backend::failed(422));
    case Fault::timedOut: {
        Reply reply(200, Backend::envelope(backendPayment("Voided")));
        reply.delayMs = 600'000; // never within the test: only the time-out ends it
        return reply;
    }
    case Fault::malformed: return Reply(200, QByteArray(R"({"result":"Success","data":{"uuid":)"));
    }
    return {};
}

} // namespace

// The merchant's road through the payments against the local backend: the list, one payment,
// its cancel or refund, and its receipts, each request checked as the backend receives it.
class TransactionsFlowTest : public QObject {
    Q_OBJECT

    // A client reads its time-out once, when it is made: for a row whose request is never
    // answered, the flow starts again with one short enough to wait out. Every other request
    // of the row (the login, a second send) is still answered well within it on a busy machine.
    void restartIfTimingOut(Fault fault) {
        if (fault != Fault::timedOut) return;
        cleanup();
        Setting::setOverride(QStringLiteral("api_timeout_ms"), QStringLiteral("5000"));
        init();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void init() {
        flow_.emplace();
        QVERIFY(flow_->reachPresale());
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        controller_ = std::make_unique<TapToPayFlowController>(flow_->store, configuration);
        Test::showAsPhone(controller_.get());
    }
    void cleanup() {
        controller_.reset();
        flow_.reset();
        Setting::setOverride(QStringLiteral("api_timeout_ms"), std::nullopt);
    }

    // List, details, a confirmed cancel or refund tapped twice: one request, the success at
    // once, the changed payment only a second later, and the banner with the backend's date.
    void listToDetailsToUpdatedPayment_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("banner");
        QTest::newRow("cancel") << "Cancelable"
                                << "/cancel"
                                << "Voided"
                                << "Cancel Payment"
                                << "canceled";
        QTest::newRow("refund") << "Refundable"
                                << "/refund"
                                << "Refunded"
                                << "Refund Payment"
                                << "refunded";
    }
    void listToDetailsToUpdatedPayment() {
        QFETCH(QString, start);
        QFETCH(QString, route);
        QFETCH(QString, done);
        QFETCH(QString, confirm);
        QFETCH(QString, banner);
        ServedFlow& flow = *flow_;
        flow.answer("GET", "transactions", Backend::envelope(QJsonArray{backendPayment(start)}));
        flow.server.route("PUT", kPayment + route, [done](const Test::TestServer::Request&) {
            // Noon here, in the backend's UTC: 2 January in every time zone.
            const QString noon = QDateTime(QDate(2026, 1, 2), QTime(12, 0)).toUTC().toString(Qt::ISODateWithMs);
            Reply reply(200, Backend::envelope(backendPayment(done, noon)));
            reply.delayMs = 150;
            return reply;
        });
        flow.send(Actions::ShowTransactions{});
        TransactionsScreen* list = nullptr;
        QVERIFY(flow.waitUntil([&] {
            list = controller_->findChild<TransactionsScreen*>();
            return list && list->content() == TransactionsScreen::Content::list;
        }));
        QCOMPARE(flow.server.requestsTo("/ttp/v3/transactions").size(), 1);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->list()->visualRect(list->model()->index(1)).center());
        TransactionSummaryScreen* summary = nullptr;
        QVERIFY(flow.waitUntil(
            [&] { return (summary = controller_->findChild<TransactionSummaryScreen*>()) && summary->isVisible(); }));
        Test::saveShot(controller_.get(), "transactions-flow-details-" + route.mid(1));

        auto* button = summary->updateButton();
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Test::chooseInAlert(button->presentedAlert(), confirm);
        // The second tap finds the button busy: nothing to confirm, nothing sent.
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!button->isPresenting());
        QVERIFY(
            flow.waitUntil([&] { return flow.state().selectedTransaction->transactionUpdate.value().has_value(); }));
        QTest::qWait(200);
        const auto sent = flow.server.requestsTo(kPayment + route);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QStringLiteral("PUT"));

        // The backend said so, but the payment changes only a second later.
        QVERIFY(button->text().startsWith(QStringLiteral("Payment ")));
        QCOMPARE(flow.state().selectedTransaction->transaction.status,
                 Transaction::Status(start == "Cancelable" ? Transaction::Status::cancelable
                                                           : Transaction::Status::refundable));
        QVERIFY(!summary->findChild<Screens::BannerView*>()->isVisible());
        flow.clock->advance(std::chrono::milliseconds(1000));
        QVERIFY(!summary->updateButton());
        QVERIFY(summary->findChild<Screens::BannerView*>()->isVisible());
        QVERIFY(summary->findChild<Screens::BannerView*>()->text().startsWith("This payment was " + banner +
                                                                              " on Jan 2, 2026"));
        Test::saveShot(controller_.get(), "transactions-flow-details-" + banner);

        // Back on the list, which reloads; the payment is let go.
        QTest::mouseClick(controller_->findChild<QPushButton*>("navigationBackButton"), Qt::LeftButton);
        QVERIFY(flow.waitUntil([&] { return flow.server.requestsTo("/ttp/v3/transactions").size() == 2; }));
        QVERIFY(!flow.state().selectedTransaction);
    }

    // A refund the backend refuses, never answers in time or answers with a body that is no
    // payment: the failure title for two seconds, then the button again, and the payment as it was.
    void refundFailuresLeaveThePaymentAlone_data() {
        QTest::addColumn<int>("fault");
        QTest::newRow("refused") << int(Fault::refused);
        QTest::newRow("timed out") << int(Fault::timedOut);
        QTest::newRow("malformed") << int(Fault::malformed);
    }
    void refundFailuresLeaveThePaymentAlone() {
        QFETCH(int, fault);
        restartIfTimingOut(Fault(fault));
        ServedFlow& flow = *flow_;
        flow.server.route("PUT", kPayment + "/refund",
                          [fault](const Test::TestServer::Request&) { return faulty(Fault(fault)); });
        const auto original = *Json::decode<Transaction>(backendPayment("Refundable")).valueIfPresent();
        flow.send(Actions::SelectTransaction{original});
        TransactionSummaryScreen* summary = nullptr;
        QVERIFY(flow.waitUntil(
            [&] { return (summary = controller_->findChild<TransactionSummaryScreen*>()) && summary->isVisible(); }));
        auto* refund = summary->updateButton();
        QTest::mouseClick(refund, Qt::LeftButton);
        Test::chooseInAlert(refund->presentedAlert(), QStringLiteral("Refund Payment"));
        QVERIFY(flow.waitUntil([&] { return refund->text() == QStringLiteral("Refund Failed"); }));
        Test::saveShot(controller_.get(), QStringLiteral("transactions-flow-refund-") +
                                              QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QCOMPARE(flow.state().selectedTransaction->transaction, original);
        flow.clock->advance(std::chrono::milliseconds(2000));
        QCOMPARE(refund->text(), QStringLiteral("Refund Payment"));
        QVERIFY(refund->isEnabled());
        QCOMPARE(flow.state().selectedTransaction->transaction, original);
        QCOMPARE(flow.server.requestsTo(kPayment + "/refund").size(), 1);
    }

    // Receipts typed into the field go to the payment's receipt route, an e-mail address as
    // typed and a number in its international form; a failed send keeps the contact.
    void receiptByEmailAndText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("fault"); // of the first send
        QTest::newRow("e-mail, refused") << " payer@example.com "
                                         << "EmailAddress"
                                         << "payer@example.com" << int(Fault::refused);
        QTest::newRow("text, timed out") << "415 555 2671"
                                         << "PhoneNumber"
                                         << "+14155552671" << int(Fault::timedOut);
        QTest::newRow("e-mail, malformed") << "payer@example.com"
                                           << "EmailAddress"
                                           << "payer@example.com" << int(Fault::malformed);
    }
    void receiptByEmailAndText() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, fault);
        restartIfTimingOut(Fault(fault));
        ServedFlow& flow = *flow_;
        int answered = 0;
        flow.server.route("POST", kPayment + "/receipt", [&answered, fault](const Test::TestServer::Request&) {
            // The first send fails; the second succeeds with a payment that records it.
            if (answered++ == 0) return faulty(Fault(fault));
            auto t = Backend::transaction(QStringLiteral("12.60"));
            t.insert("receiptsSent",
                     QJsonArray{QJsonObject{{"recipient", "payer@example.com"}, {"receiptType", "Email"}}});
            return Reply(200, Backend::envelope(t));
        });
        flow.send(Actions::SelectTransaction{*Json::decode<Transaction>(Backend::transaction()).valueIfPresent()});
        TransactionSummaryScreen* summary = nullptr;
        QVERIFY(flow.waitUntil(
            [&] { return (summary = controller_->findChild<TransactionSummaryScreen*>()) && summary->isVisible(); }));
        auto* field = summary->findChild<QLineEdit*>("emailOrPhoneField");
        field->setFocus();
        QTest::keyClicks(field, typed);
        auto* send = summary->findChild<QPushButton*>("sendReceiptButton");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(flow.waitUntil([&] { return send->text() == QStringLiteral("Failed to Send Receipt"); }));
        Test::saveShot(controller_.get(), "transactions-flow-receipt-failed");
        flow.clock->advance(std::chrono::milliseconds(2000));
        QVERIFY(send->isEnabled());
        // The contact stays for another try.
        QVERIFY(flow.state().selectedTransaction->receipt.input.isValid);
        QVERIFY(!field->text().isEmpty());

        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(flow.waitUntil([&] { return send->text() == QStringLiteral("Receipt Sent"); }));
        QCOMPARE(field->text(), QString());
        const auto sent = flow.server.requestsTo(kPayment + "/receipt");
        QCOMPARE(sent.size(), 2);
        for (const auto& request : sent) {
            const auto body = ServedFlow::body(request);
            QCOMPARE(body.value(key).toString(), value);
            QCOMPARE(body.value("UUID").toString().toUpper(), Backend::transactionUuid());
            QCOMPARE(body.size(), 2);
        }
        flow.clock->advance(std::chrono::milliseconds(2000));
        QCOMPARE(send->text(), QStringLiteral("Send Another Receipt"));
        Test::saveShot(controller_.get(), "transactions-flow-receipt-sent-" + key);
        // The payment the backend returned is the one shown.
        QCOMPARE(flow.state().selectedTransaction->transaction.receiptsSent.size(), 1);
    }

private:
    std::optional<ServedFlow> flow_;
    std::unique_ptr<TapToPayFlowController> controller_;
};

QTEST_MAIN(TransactionsFlowTest)
#include "TransactionsFlowTest.moc"
