/*
 * Times three stages of showing a transaction list against one synthetic answer: decoding the JSON
 * envelope into models, grouping the models into day sections, and building the list model while
 * reading each row's time. The answer text and its decoded list are built on first use in
 * function-local statics, so only the first benchmark to touch them pays that cost.
 */
#include <benchmark/benchmark.h>

#include <QJsonArray>

#include "API/Pipeline/ResponseDecoding.h"
#include "Screens/Transactions/TransactionListModel.h"

namespace {

// A "transactions" answer of 10,000 sales over the last 90 days, newest first, built once.
const QByteArray& transactionList() {
    static const QByteArray body = [] {
        QJsonArray list;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 10'000; ++i) {
            auto t = QM::API::Transaction::random(QUuid::createUuid());
            // A random status of unknown becomes final, so every sale carries a known status.
            if (t.status == QM::API::Transaction::Status::unknown) t.status = QM::API::Transaction::Status::final;
            // Spreads the sales evenly back over 90 days, newest first: 90 × 24 × 3600 = 7,776,000
            // seconds, so i = 9,999 lands 9,999 × 7,776,000 / 10,000 = 7,775,222 seconds ago. The
            // product is taken in qint64 before dividing because it exceeds a 32-bit int.
            t.createdOn = now.addSecs(-qint64(i) * 90 * 24 * 3600 / 10'000);
            list.append(t.toJson());
        }
        return QM::API::Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), list);
    }();
    return body;
}

const QList<QM::API::Transaction>& decodedList() {
    // Decoded once and shared, so the grouping and model timings exclude decoding.
    static const QList<QM::API::Transaction> list =
        QM::API::decodeResponse<QList<QM::API::Transaction>>(transactionList()).value();
    return list;
}

// Baseline: decoding the answer into 10,000 models.
void DecodeTransactionList(benchmark::State& state) {
    for (auto _ : state) {
        auto result = QM::API::decodeResponse<QList<QM::API::Transaction>>(transactionList());
        if (!result.isSuccess()) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(DecodeTransactionList)->Unit(benchmark::kMillisecond);

// The day sections of the decoded list, in the merchant's zone and locale.
void GroupTransactionsByDay(benchmark::State& state) {
    const auto& list = decodedList();
    const QTimeZone zone("America/New_York");
    for (auto _ : state) {
        auto sections =
            QM::Screens::TransactionSections::sections(list, QLocale(QLocale::English, QLocale::UnitedStates), zone);
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(GroupTransactionsByDay)->Unit(benchmark::kMillisecond);

// The list's model, sections included, and every row's texts read once as a view would.
void BuildTransactionListModel(benchmark::State& state) {
    const auto& list = decodedList();
    for (auto _ : state) {
        // The locale and zone are built inside the loop here, unlike in the grouping benchmark, so
        // their construction counts in this timing.
        QM::Screens::TransactionListModel model(QLocale(QLocale::English, QLocale::UnitedStates),
                                                QTimeZone("America/New_York"));
        model.setTransactions(list);
        for (int row = 0; row < model.rowCount(); ++row) {
            auto time = model.data(model.index(row), QM::Screens::TransactionListModel::TimeRole);
            benchmark::DoNotOptimize(time);
        }
    }
}
BENCHMARK(BuildTransactionListModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
