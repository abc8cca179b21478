#include <benchmark/benchmark.h>

#include "HeapUse.h"
#include "ResidentMemory.h"
#include "RunBenchmarks.h"

#include <cstring>
#include <functional>
#include <map>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include "API/QuillmarkAPI.h"
#include "API/Stubbing/Stubber.h"
#include "Core/Setting.h"

namespace {

// A "transactions" answer of `rows` sales: a thousand random ones, repeated, built once per size.
const QByteArray& transactionList(int rows) {
    static std::map<int, QByteArray> bodies;
    QByteArray& body = bodies[rows];
    if (!body.isEmpty()) return body;
    static const QList<QByteArray> thousand = [] {
        QList<QByteArray> list;
        for (int i = 0; i < 1'000; ++i) {
            auto t = QM::API::Transaction::random(QUuid::createUuid());
            // Only wire statuses, so the measurement is not one of log writes.
            if (t.status == QM::API::Transaction::Status::unknown) t.status = QM::API::Transaction::Status::final;
            list.append(QM::Core::Json::serialize(t.toJson()));
        }
        return list;
    }();
    body = QM::API::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), QJsonArray{});
    body.chop(2); // "]}"
    for (int i = 0; i < rows; ++i) {
        if (i > 0) body += ',';
        body += thousand[i % thousand.size()];
    }
    body += "]}";
    return body;
}

// The sizes each decoding figure is read at: cost may grow no faster than the rows.
void rowCounts(benchmark::internal::Benchmark* b) { b->RangeMultiplier(10)->Range(1'000, 100'000); }

// Baseline: the JSON parser alone over the same bytes.
void ParseTransactionsJsonOnly(benchmark::State& state) {
    const QByteArray& body = transactionList(int(state.range(0)));
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(ParseTransactionsJsonOnly)->Apply(rowCounts)->Unit(benchmark::kMillisecond);

// The kit's decoding: parse, envelope and the Transaction models. `peak_per_body` is the most
// heap the decoding held at once beyond the body itself, in multiples of the body's size;
// `peak_resident_per_body` the same of the memory it touched.
void DecodeTransactions(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QByteArray& body = transactionList(rows);
    const auto decode = [&] {
        auto result = QM::API::decodeResponse<QList<QM::API::Transaction>>(body);
        if (!result.isSuccess() || result.value().size() != rows) state.SkipWithError("decoding failed");
        return result;
    };
    // Once before counting: a thread's parser for ordinary bodies is made once and kept.
    decode();
    const std::size_t before = HeapUse::live();
    HeapUse::markPeak();
    ResidentMemory::resetPeak();
    const long residentBefore = ResidentMemory::kib();
    decode();
    state.counters["peak_per_body"] = double(HeapUse::peakSinceMark() - before) / double(body.size());
    state.counters["peak_resident_per_body"] =
        double(ResidentMemory::kib("VmHWM:") - residentBefore) * 1024 / double(body.size());
    for (auto _ : state) {
        auto result = decode();
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
BENCHMARK(DecodeTransactions)->Apply(rowCounts)->Unit(benchmark::kMillisecond);

// The status answer the stub below gives, as the stub writes it.
QJsonObject notEnabledStatus() {
    return QM::API::Status{QM::API::Status::NotEnabled{QStringLiteral("Not yet")}}.toJson();
}

// Baseline for the stubbed request: decoding the same body alone.
void DecodeStatusBody(benchmark::State& state) {
    const QByteArray body =
        QM::API::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), notEnabledStatus());
    for (auto _ : state) {
        auto result = QM::API::decodeResponse<QM::API::Status>(body);
        if (!result.isSuccess()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(DecodeStatusBody)->Unit(benchmark::kMicrosecond);

// The least a network access can answer with: the body and a 200, on the next turn of the event loop.
class NextTurnReply : public QNetworkReply {
public:
    NextTurnReply(const QNetworkRequest& request, const QByteArray& body, QObject* parent)
        : QNetworkReply(parent), body_(body) {
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        QMetaObject::invokeMethod(
            this,
            [this] {
                setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
                setFinished(true);
                emit readyRead();
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return body_.size() - offset_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, body_.size() - offset_);
        if (count <= 0) return -1;
        std::memcpy(data, body_.constData() + offset_, size_t(count));
        offset_ += count;
        return count;
    }

private:
    QByteArray body_;
    qint64 offset_ = 0;
};

class NextTurnAccess : public QNetworkAccessManager {
public:
    explicit NextTurnAccess(QByteArray body) : body_(std::move(body)) {}

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        return new NextTurnReply(request, body_, this);
    }

private:
    QByteArray body_;
};

// Runs `request` once per iteration, all in one run of the event loop, so that the figure is the
// requests' and not that of starting and stopping a loop.
void inOneLoop(benchmark::State& state, const std::function<QCoro::Task<bool>()>& request) {
    bool done = false;
    QEventLoop loop;
    auto all = [&]() -> QCoro::Task<> {
        for (auto _ : state) {
            if (!co_await request()) {
                state.SkipWithError("the request failed");
                break;
            }
        }
        done = true;
        loop.quit();
    };
    auto running = all();
    if (!done) loop.exec();
}

// The floor a user compares a stubbed request with: a bare manager's request answered on the next
// turn, and the same decoding of its body.
void BareRequestAndDecode(benchmark::State& state) {
    NextTurnAccess access(
        QM::API::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), notEnabledStatus()));
    const QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:9/ttp/v3/status")));
    inOneLoop(state, [&]() -> QCoro::Task<bool> {
        std::unique_ptr<QNetworkReply> reply(access.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        co_return QM::API::decodeResponse<QM::API::Status>(reply->readAll()).isSuccess();
    });
}
BENCHMARK(BareRequestAndDecode)->Unit(benchmark::kMicrosecond);

// One whole request through the pipeline (building, headers, the network access, the stub's
// reply, status checks, decoding), answered by a stub without delay; read against BareRequestAndDecode.
void StubbedRequest(benchmark::State& state) {
    // An https base, as a release-mode client takes no other; the stub answers before any connection.
    QM::Core::Setting::setOverride(QStringLiteral("api_base_url"), QStringLiteral("https://127.0.0.1:9/ttp/v3"));
    auto stub = std::make_shared<QM::API::Stub>(
        QList<QM::API::Stub::Payload>{QM::API::Stub::Payload::success(notEnabledStatus())}, std::nullopt);
    auto set = QM::API::StubsAccess::make({{QM::API::ResourceID::status, stub}});
    auto api = QM::API::QuillmarkAPI::make(QStringLiteral("key"), QM::Mode::release(), QM::ResponseProvider::stubs(set),
                                           false, QStringLiteral("token"), nullptr);
    inOneLoop(state, [&]() -> QCoro::Task<bool> {
        auto task = api->request<QM::API::Status>(QM::API::Resource::status());
        co_return (co_await std::move(task)).isSuccess();
    });
}
BENCHMARK(StubbedRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
