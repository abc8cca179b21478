#include <benchmark/benchmark.h>

#include "RunBenchmarks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>

#include "API/QuillmarkAPI.h"
#include "API/Stubbing/Stubber.h"
#include "Core/Setting.h"

namespace {

// A "transactions" answer of 10,000 random sales, built once.
const QByteArray& transactionList() {
    static const QByteArray body = [] {
        QJsonArray list;
        for (int i = 0; i < 10'000; ++i) {
            auto t = QM::Transaction::random(QUuid::createUuid());
            // Only wire statuses, so the measurement is not one of log writes.
            if (t.status == QM::Transaction::Status::unknown) t.status = QM::Transaction::Status::final;
            list.append(t.toJson());
        }
        return QM::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), list);
    }();
    return body;
}

// Baseline: the JSON parser alone over the same bytes.
void ParseTransactionsJsonOnly(benchmark::State& state) {
    const QByteArray& body = transactionList();
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(ParseTransactionsJsonOnly)->Unit(benchmark::kMillisecond);

// The kit's decoding: parse, envelope and 10,000 Transaction models.
void DecodeTransactions(benchmark::State& state) {
    const QByteArray& body = transactionList();
    for (auto _ : state) {
        auto result = QM::decodeResponse<QList<QM::Transaction>>(body);
        if (!result.isSuccess() || result.value().size() != 10'000) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(DecodeTransactions)->Unit(benchmark::kMillisecond);

// The status answer the stub below gives, as the stub writes it.
QJsonObject notEnabledStatus() { return QM::Status{QM::Status::NotEnabled{QStringLiteral("Not yet")}}.toJson(); }

// Baseline for the stubbed request: decoding the same body alone.
void DecodeStatusBody(benchmark::State& state) {
    const QByteArray body = QM::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), notEnabledStatus());
    for (auto _ : state) {
        auto result = QM::decodeResponse<QM::Status>(body);
        if (!result.isSuccess()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(DecodeStatusBody)->Unit(benchmark::kMicrosecond);

// Every iteration's request in turn, in one run of the event loop, so that the figure is the
// request's and not that of starting and stopping a loop.
QCoro::Task<> statusRequests(benchmark::State& state, std::shared_ptr<QM::QuillmarkAPI> api, bool& done, QEventLoop& loop) {
    for (auto _ : state) {
        QM::Resource resource = QM::Resource::status();
        auto task = api->request<QM::Status>(std::move(resource));
        const auto result = co_await std::move(task);
        if (!result.isSuccess()) {
            state.SkipWithError("stubbed request failed");
            break;
        }
    }
    done = true;
    loop.quit();
}

// One whole request through the pipeline (building, headers, the network access, the stub's
// reply, status checks, decoding), answered by a stub without delay; read against DecodeStatusBody.
void StubbedRequest(benchmark::State& state) {
    // An https base, as a release-mode client takes no other; the stub answers before any connection.
    QM::Setting::setOverride(QStringLiteral("api_base_url"), QStringLiteral("https://127.0.0.1:9/ttp/v3"));
    auto stub = std::make_shared<QM::Stub>(QList<QM::Stub::Payload>{QM::Stub::Payload::success(notEnabledStatus())}, std::nullopt);
    auto set = QM::StubsAccess::make({{QM::ResourceID::status, stub}});
    auto api = QM::QuillmarkAPI::make(QStringLiteral("key"), QM::Mode::release(), QM::ResponseProvider::stubs(set), false,
                                      QStringLiteral("token"), nullptr);
    bool done = false;
    QEventLoop loop;
    auto running = statusRequests(state, api, done, loop);
    if (!done) loop.exec();
}
BENCHMARK(StubbedRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
