#include <vector>

#include <benchmark/benchmark.h>

#include "RunBenchmarks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>

#include <qcoro/qcoronetworkreply.h>

#include "API/Pipeline/Response.h"
#include "API/QuillmarkAPI.h"
#include "Core/Json.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Setting.h"
#include "Processors/Fiserv/FiservTTPServices.h"
#include "Harness/TestServer.h"
#include "Processors/TestProcessor.h"

// A whole Tap to Pay charge (reader token, processor charge, backend
// create-transaction) through the kit's clients, against the same three
// requests sent bare with QNetworkAccessManager to the same local servers.
// The ratio is the kit's share: signing, encoding, the one-shot transport and
// decoding; the middle row shows the one-shot transport alone.

namespace {

using QM::Test::TestServer;

const QByteArray tokenAnswer = R"({"gatewayResponse":{"transactionType":"TOKEN"},"accessToken":"reader-token-1",)"
                               R"("accessTokenTimeToLive":182000,"accessTokenType":"Bearer"})";
const QByteArray chargeAnswer =
    R"({"gatewayResponse":{"transactionState":"CAPTURED","transactionProcessingDetails":)"
    R"({"transactionId":"84356531338","clientRequestId":"1"}},)"
    R"("source":{"sourceType":"AppleTapToPay","emvData":"processor-echo","card":{"last4":"1111"}},)"
    R"("paymentReceipt":{"approvedAmount":{"total":12.34,"currency":"USD"},)"
    R"("processorResponseDetails":{"approvalStatus":"APPROVED","responseCode":"000","responseMessage":"APPROVAL"}}})";

QM::Platform::ContactlessReadResult readResult() {
    const QByteArray general = QByteArray::fromHex("9f02060000000012345a0841111111111111119f7c0401020304");
    return {QStringLiteral("read-1"), QString::fromLatin1(general.toBase64()), QStringLiteral("c2VhbGVk")};
}

QM::API::CreateTransactionRequest sale() {
    return {QM::Core::Decimal::literal("12.34"), QM::Core::Decimal(0), std::nullopt,
            QM::API::Transaction::TransactionType::sale};
}

// The backend and the processor, answering at once.
struct Servers {
    TestServer processor;
    TestServer backend;
    Servers() {
        processor.keepRequests(false);
        backend.keepRequests(false);
        processor.route(QStringLiteral("POST"), QStringLiteral("/ch/security/v1/ttpcredentials"),
                        [](const TestServer::Request&) { return TestServer::Reply::json(tokenAnswer); });
        processor.route(QStringLiteral("POST"), QStringLiteral("/ch/payments/v1/charges"),
                        [](const TestServer::Request&) { return TestServer::Reply::json(chargeAnswer); });
        const QJsonObject created{{"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                  {"referenceNumber", 1234},
                                  {"ticketNumber", 5678}};
        const QByteArray createAnswer =
            QM::API::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), created);
        backend.route(QStringLiteral("POST"), QStringLiteral("/ttp/v3/transactions"),
                      [createAnswer](const TestServer::Request&) { return TestServer::Reply::json(createAnswer); });
    }
};

// The servers answer on a thread of their own, so that their work is counted in neither figure.
// They are made, used and destroyed on that thread alone, and gone before it ends: no object
// of theirs is left to another thread to delete.
class ServerThread : public QThread {
public:
    ServerThread() {
        start();
        ready_.acquire();
        QM::Core::Setting::setOverride(QStringLiteral("fiserv_ttp_sandbox_url"), servers_->processor.url().toString());
        QM::Core::Setting::setOverride(QStringLiteral("api_base_url"),
                                       servers_->backend.url(QStringLiteral("/ttp/v3")).toString());
    }
    ~ServerThread() override {
        quit();
        wait();
    }
    Servers& servers() { return *servers_; }

protected:
    void run() override {
        Servers servers;
        servers_ = &servers;
        ready_.release();
        exec();
        servers_ = nullptr;
    }

private:
    QSemaphore ready_;
    Servers* servers_ = nullptr;
};

// What the charges send with, made after the application object and gone before it and
// before the servers: a network manager that outlives the application leaves its HTTP
// thread dispatching through an application being torn down, which crashes at exit.
struct Clients {
    explicit Clients(Servers& servers);

    const QM::Processors::FiservTTPServices services{QM::Test::testProcessorConfig()};
    const std::shared_ptr<QM::API::QuillmarkAPI> api = QM::API::QuillmarkAPI::make(
        QStringLiteral("key"), QM::Mode::prerelease(QM::Mode::PrereleaseEnvironment::staging),
        QM::ResponseProvider::live(), false, QStringLiteral("token"), nullptr);
    // The baselines' own manager, as a plain Qt client would have.
    QNetworkAccessManager bare;
    // The three bodies, made once, and where they go.
    std::vector<std::pair<QUrl, QByteArray>> requests;
};

Clients::Clients(Servers& servers) {
    const QByteArray tokenBody = *services.tokenRequestBody();
    const QByteArray chargeBody = *services.chargeRequestBody(
        {QM::Core::Decimal::literal("12.34"), QStringLiteral("USD"), QStringLiteral("T-1"), QStringLiteral("R-1"),
         QStringLiteral("99"), QStringLiteral("nwIBAQ=="), QStringLiteral("c2VhbGVk"), QStringLiteral("read-1")});
    const QByteArray createBody = QM::Core::Json::serialize(*QM::API::Resource::createTransaction(sale()).body());
    requests = {
        {servers.processor.url(QStringLiteral("/ch/security/v1/ttpcredentials")), tokenBody},
        {servers.processor.url(QStringLiteral("/ch/payments/v1/charges")), chargeBody},
        {servers.backend.url(QStringLiteral("/ttp/v3/transactions")), createBody},
    };
}

Clients* clients = nullptr;

void run(benchmark::State& state, QCoro::Task<bool> (*charge)()) {
    for (auto _ : state) {
        bool ok = false;
        bool done = false;
        QEventLoop loop;
        auto body = [&]() -> QCoro::Task<> {
            ok = co_await charge();
            done = true;
            loop.quit();
        };
        auto running = body();
        if (!done) loop.exec();
        if (!ok) state.SkipWithError("the charge failed");
    }
}

QCoro::Task<bool> kitCharge() {
    const QM::Processors::FiservTTPServices& services = clients->services;
    auto token = services.requestToken(services.tokenEndpoint, services.tokenRequestBody());
    if (!(co_await std::move(token)).isSuccess()) co_return false;
    auto charge = services.charge(readResult(), QM::Core::Decimal::literal("12.34"), QStringLiteral("USD"),
                                  QStringLiteral("T-1"), QStringLiteral("R-1"), QStringLiteral("99"));
    if (!(co_await std::move(charge)).isSuccess()) co_return false;
    auto create =
        clients->api->request<QM::API::CreateTransactionResponse>(QM::API::Resource::createTransaction(sale()));
    co_return (co_await std::move(create)).isSuccess();
}

// A bare request made as the kit's clients make theirs: JSON, their 60 s time-out, no redirect followed.
QNetworkRequest bareRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(60'000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Baseline: the same bodies posted with a plain manager; answers read, not decoded.
QCoro::Task<bool> bareCharge() {
    for (const auto& [url, body] : clients->requests) {
        std::unique_ptr<QNetworkReply> reply(clients->bare.post(bareRequest(url), body));
        co_await qCoro(reply.get()).waitForFinished();
        if (reply->error() != QNetworkReply::NoError || reply->readAll().isEmpty()) co_return false;
    }
    co_return true;
}

// The same bare requests through the kit's one-shot transport: the transport's own share.
QCoro::Task<bool> bareChargeOneShot() {
    for (const auto& [url, body] : clients->requests) {
        auto sending = QM::Core::HttpExchange::send(clients->bare, bareRequest(url), "POST", body, 1 << 20);
        const auto answer = co_await std::move(sending);
        if (!answer.arrived() || answer.body.isEmpty()) co_return false;
    }
    co_return true;
}

void BareCharge(benchmark::State& state) { run(state, bareCharge); }
BENCHMARK(BareCharge)->Unit(benchmark::kMicrosecond);

void BareChargeOneShot(benchmark::State& state) { run(state, bareChargeOneShot); }
BENCHMARK(BareChargeOneShot)->Unit(benchmark::kMicrosecond);

void KitCharge(benchmark::State& state) { run(state, kitCharge); }
BENCHMARK(KitCharge)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ServerThread servers;
    Clients made(servers.servers());
    clients = &made;
    return runBenchmarks(argc, argv);
}
