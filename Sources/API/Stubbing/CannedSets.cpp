/*
 * Builds the canned stub sets the kit can serve instead of the backend: every call succeeds, every
 * call fails once before succeeding, or the login walks through the enrollment and missing-info
 * prompts. Each set is a map from eight route ids to shared stubs. Update settings, direct payment
 * and the virtual terminal URL have no entry in any set. The non-login bodies come from one
 * cannedAnswers call per set, so the transaction routes of a set describe the same transaction.
 * The login bodies all share the same web URLs and rates.
 */
#include <algorithm>

#include <QJsonArray>

#include <Quillmark/Stubs.h>

#include "API/Models/LoginResponse.h"
#include "API/Models/Transaction.h"
#include "API/Models/TransactionRequests.h"
#include "API/Namespace.h"
#include "API/Stubbing/Stubber.h"

namespace QM::API {

namespace {

const QString webHost = QStringLiteral("https://app.quillmark.co");

// An enabled status with fixed processor credentials and terminal id. The terminal's three
// optional fields are empty, user 1 is marked true, and the SDK options use the test environment.
Status cannedStatus() {
    Status::Enabled enabled;
    enabled.integration.kind = Status::Enabled::Integration::Kind::worldPay;
    enabled.integration.processor.credential = ProcessorCredentials::worldPay(
        WorldPayCredentials{QStringLiteral("6D282689FB93A226D7B0C78284A6B002D7735286C4D8307734669C5532CDD91637D2F7D7"),
                            QStringLiteral("1047263"), QStringLiteral("384019275"), QStringLiteral("10482"),
                            QStringLiteral("1.0.0"), QStringLiteral("Quillmark")});
    enabled.integration.processor.terminal = ProcessorTerminal{QStringLiteral("5F3C2A1B-8D4E-4F6A-9B7C-0E1D2C3B4A59"),
                                                               std::nullopt, std::nullopt, std::nullopt};
    enabled.user = User{1, 1, QStringLiteral("merchant@example.com"), true};
    enabled.cdeApiKey = QStringLiteral("ABC123");
    enabled.kountSdkOptions = {QStringLiteral("1"), Status::Enabled::KountSdkOptions::Environment::test};
    return Status{enabled};
}

// Tips are configured with both flags true and three percentages, each given with its own label.
// The sales tax settings have their flag true and a Decimal of 3.
LoginSettings cannedSettings() {
    LoginSettings settings;
    settings.tipSettings = TipSettings{true,
                                       true,
                                       {TipPercentage{Decimal::literal("0.15"), QStringLiteral("15%")},
                                        TipPercentage{Decimal::literal("0.2"), QStringLiteral("20%")},
                                        TipPercentage{Decimal::literal("0.25"), QStringLiteral("25%")}}};
    settings.salesTaxSettings = SalesTaxSettings{true, Decimal(3)};
    return settings;
}

// Built once per process, on first use.
const LoginResponse::LoginStatus::Success& cannedLoginSuccess() {
    // A function-local static, built on first call; later calls return the same object, so every
    // canned login hands out the literal token "accessToken".
    static const LoginResponse::LoginStatus::Success success{QStringLiteral("accessToken"), cannedStatus(),
                                                             cannedSettings(), std::nullopt};
    return success;
}

// All five URLs share the same host prefix and differ only in path and query.
const LoginResponse::WebFeatureURLs& cannedWebFeatureURLs() {
    static const LoginResponse::WebFeatureURLs urls{
        QUrl(webHost + QStringLiteral("/invoicing/invoices?launchmode=CreateInvoice&viewmode=Invoicing")),
        QUrl(webHost + QStringLiteral("/payment-form/default?launchmode=PaymentForm&viewmode=PaymentForm")),
        QUrl(webHost + QStringLiteral("/virtual-terminal/")),
        QUrl(webHost + QStringLiteral("/login/init?launchmode=CreateInvoice&viewmode=InvoicesPayments")),
        QUrl(webHost + QStringLiteral("/login/init?launchmode=CheckoutPages&viewmode=CheckoutPages")),
    };
    return urls;
}

// Wraps any login status with the same web URLs, rates and affordance flag, so the three sets'
// logins differ only in their status. Two of the four rate fields are left empty.
LoginResponse loginResponse(LoginResponse::LoginStatus status) {
    LoginResponse response;
    response.status = std::move(status);
    response.webFeatureURLs = cannedWebFeatureURLs();
    response.tapToPayRates = LoginResponse::TapToPayRates{0.0275, std::nullopt, 0.0289, std::nullopt};
    response.showTtpAffordance = true;
    return response;
}

LoginResponse cannedLoginResponse() { return loginResponse({cannedLoginSuccess()}); }

// The success bodies of every stubbed route but the login, in route order.
struct CannedAnswers {
    QJsonValue status;
    QJsonValue createTransaction;
    QJsonValue syncTransaction;
    QJsonValue receipt;
    QJsonValue transactions;
    QJsonValue cancelTransaction;
    QJsonValue refundTransaction;
};

// One uuid u backs the create answer, the sale, the receipt, the canceled and the refunded
// transaction. A flow that creates and then syncs, sends a receipt or cancels therefore sees the
// same transaction.
CannedAnswers cannedAnswers(const QDateTime& builtAt) {
    const QUuid u = QUuid::createUuid();
    const Transaction sale = Transaction::random(u);

    // Only the receipt copy carries a recipient, and a sent entry dated builtAt.
    Transaction receipt = sale;
    const QString recipient = QStringLiteral("payer@example.com");
    receipt.receiptRecipients = {ReceiptRecipientV1{recipient}};
    receipt.receiptsSent = {ReceiptRecipientV2{recipient, ReceiptRecipientV2::ReceiptType::email, builtAt}};

    // The canceled copy drops both receipt lists. Refunded is copied from it, so it has no
    // receipts either.
    Transaction canceled = sale;
    canceled.status = Transaction::Status::canceled;
    canceled.receiptRecipients.clear();
    canceled.receiptsSent.clear();
    Transaction refunded = canceled;
    refunded.status = Transaction::Status::refunded;

    QList<Transaction> list;
    // Eight list entries with their own uuids. The stable sort orders them newest createdOn first
    // and keeps equal timestamps in generation order.
    for (int i = 0; i < 8; ++i) list << Transaction::random(QUuid::createUuid());
    std::stable_sort(list.begin(), list.end(),
                     [](const Transaction& a, const Transaction& b) { return a.createdOn > b.createdOn; });
    QJsonArray listJson;
    for (const auto& t : list) listJson.append(t.toJson());

    // Aggregate initialization is positional, so this order must match the fields: status, create,
    // sync, receipt, transactions, cancel, refund. Since all are QJsonValue, a swap would compile
    // and silently mix the bodies.
    return {cannedStatus().toJson(),
            CreateTransactionResponse{u, QStringLiteral("1234"), QStringLiteral("1234")}.toJson(),
            sale.toJson(),
            receipt.toJson(),
            listJson,
            canceled.toJson(),
            refunded.toJson()};
}

// First 400 with a failure envelope, then the success, each a second late.
std::shared_ptr<Stub> failingOnce(const QJsonValue& data) {
    // Since a stub repeats its last payload, the first call gets the 400 failure envelope and
    // every later call gets the success. Both payloads and the stub itself wait defaultDelay().
    const ResponseError error{400, QStringLiteral("description"), std::nullopt};
    const Stub::Delay wait = Stub::defaultDelay();
    return std::make_shared<Stub>(
        QList<Stub::Payload>{Stub::Payload::failure(400, error, wait), Stub::Payload::success(data, wait)}, wait);
}

Stubs failingSet(std::shared_ptr<Stub> login) {
    // Built at each call, so each set gets fresh uuids and a fresh receipt date.
    const CannedAnswers answers = cannedAnswers(QDateTime::currentDateTimeUtc());
    return StubsAccess::make({
        {ResourceID::tokenLogin, std::move(login)},
        {ResourceID::status, failingOnce(answers.status)},
        {ResourceID::createTransaction, failingOnce(answers.createTransaction)},
        {ResourceID::syncTransaction, failingOnce(answers.syncTransaction)},
        {ResourceID::receipt, failingOnce(answers.receipt)},
        {ResourceID::transactions, failingOnce(answers.transactions)},
        {ResourceID::cancelTransaction, failingOnce(answers.cancelTransaction)},
        {ResourceID::refundTransaction, failingOnce(answers.refundTransaction)},
    });
}

} // namespace
} // namespace QM::API

namespace QM {

using namespace QM::API;

// Each stub holds a single payload that repeats for every request. Its payload carries no delay of
// its own, while the stub waits defaultDelay().
Stubs Stubs::successes() {
    const CannedAnswers answers = cannedAnswers(QDateTime::currentDateTimeUtc());
    return StubsAccess::make({
        {ResourceID::tokenLogin, Stub::success(cannedLoginResponse().toJson())},
        {ResourceID::status, Stub::success(answers.status)},
        {ResourceID::createTransaction, Stub::success(answers.createTransaction)},
        {ResourceID::syncTransaction, Stub::success(answers.syncTransaction)},
        {ResourceID::receipt, Stub::success(answers.receipt)},
        {ResourceID::transactions, Stub::success(answers.transactions)},
        {ResourceID::cancelTransaction, Stub::success(answers.cancelTransaction)},
        {ResourceID::refundTransaction, Stub::success(answers.refundTransaction)},
    });
}

// Like the other routes, the login here fails once with a 400 and then succeeds.
Stubs Stubs::failures() { return failingSet(failingOnce(cannedLoginResponse().toJson())); }

// The second and third URLs are unused. The login answers with a status needing enrollment at
// loadedWebURL, then a success whose status has missing info at the same URL, then the full canned
// success, which repeats. The other routes fail once, as in failures().
Stubs Stubs::webPrompts(const QUrl& loadedWebURL, const QUrl&, const QUrl&) {
    const LoginResponse enrollment = loginResponse({LoginResponse::LoginStatus::NeedsEnrollment{loadedWebURL}});
    LoginResponse::LoginStatus::Success missingInfo{
        QStringLiteral("accessToken"), Status{Status::HasMissingInfo{loadedWebURL}}, cannedSettings(), std::nullopt};
    const LoginResponse missing = loginResponse({missingInfo});
    const Stub::Delay wait = Stub::defaultDelay();
    auto login =
        std::make_shared<Stub>(QList<Stub::Payload>{Stub::Payload::success(enrollment.toJson(), wait),
                                                    Stub::Payload::success(missing.toJson(), wait),
                                                    Stub::Payload::success(cannedLoginResponse().toJson(), wait)},
                               wait);
    return failingSet(std::move(login));
}
} // namespace QM
