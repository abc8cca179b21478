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

// `count` members "k0".."kN" with small numbers: in one object, or one to an object in an array.
QByteArray keys(qsizetype count, bool oneObject) {
    QByteArray text = oneObject ? "{" : "[";
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        if (!oneObject) text += '{';
        text += "\"k" + QByteArray::number(i) + "\":1";
        if (!oneObject) text += '}';
    }
    return text + (oneObject ? "}" : "]");
}

void parse(benchmark::State& state, bool oneObject) {
    const QByteArray text = keys(state.range(0), oneObject);
    for (auto _ : state) {
        auto parsed = QM::Core::Json::Document::parse(text);
        if (!parsed.isSuccess()) state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: keys spread over objects of one member each.
void ParseKeysInSeparateObjects(benchmark::State& state) { parse(state, false); }
BENCHMARK(ParseKeysInSeparateObjects)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The same keys in one object, each checked against the others: near the baseline's cost per key.
void ParseKeysInOneObject(benchmark::State& state) { parse(state, true); }
BENCHMARK(ParseKeysInOneObject)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
