#include <benchmark/benchmark.h>

#include <QJsonObject>

#include "Core/Decimal.h"
#include "Core/Json.h"

namespace {

// An object with a decimal beside a text of `length` characters: a plain one, or one that looks
// like the decimal's stand-in in the written tree ("qm-decimal" and a run of underscores).
QJsonObject withText(qsizetype length, bool lookAlike) {
    const QString text = lookAlike ? QStringLiteral("qm-decimal") + QString(length - 10, u'_') : QString(length, u'x');
    return QJsonObject{{"amount", QM::Core::Decimal::literal("10.07").toJson()}, {"label", text}};
}

void run(benchmark::State& state, bool lookAlike) {
    const QJsonObject object = withText(state.range(0), lookAlike);
    for (auto _ : state) {
        QByteArray written = QM::Core::Json::serialize(object);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Baseline: the same object with a plain text of the same length.
void SerializePlainText(benchmark::State& state) { run(state, false); }
BENCHMARK(SerializePlainText)->Arg(1'000)->Arg(256'000)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);

// A text that looks like the stand-in: written at the same cost as a plain one.
void SerializeLookAlikeText(benchmark::State& state) { run(state, true); }
BENCHMARK(SerializeLookAlikeText)->Arg(1'000)->Arg(256'000)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
