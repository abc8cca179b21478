/*
 * A stub serves one route's canned payloads in order, keeping its last payload once the rest are
 * used. It also records the latest answered requests in a ring of 32. Both the payload queue and
 * the ring sit behind Protected locks, because one stub is shared by every copy of its set.
 */
#include "API/Stubbing/Stub.h"

#include <algorithm>

#include "API/Namespace.h"
#include "API/Pipeline/Response.h"
#include "Core/Log.h"
#include "Core/SettingsTable.h"

namespace QM::API {

Stub::Payload Stub::Payload::success(const QJsonValue& data, std::optional<Delay> delay) {
    // The envelope is dated when the payload is built, which for the canned sets is when the set
    // is made, not when it is served.
    return response(200, Envelope::success(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), data), delay);
}

Stub::Payload Stub::Payload::failure(int statusCode, const ResponseError& error, std::optional<Delay> delay) {
    return response(statusCode, Envelope::failure(QStringLiteral("id"), QDateTime::currentDateTimeUtc(), error), delay);
}

std::optional<Stub::Delay> Stub::Payload::payloadDelay() const {
    return std::visit([](const auto& p) { return p.delay; }, value);
}

Stub::Stub(QList<Payload> payloads, std::optional<Delay> delay) : payloads_(std::move(payloads)), delay_(delay) {
    // An empty payload list is logged through Log::fatal.
    if (payloads_.get().isEmpty()) Log::fatal(QStringLiteral("Stub payloads should never be empty."));
}

std::shared_ptr<Stub> Stub::success(const QJsonValue& data, std::optional<Delay> payloadDelay) {
    return std::make_shared<Stub>(QList<Payload>{Payload::success(data, payloadDelay)}, defaultDelay());
}

Stub::Delay Stub::defaultDelay() {
    // A second, as a backend would take; a benchmark or a test may set it to nothing.
    return Delay(SettingsTable::stubDelayMs.value());
}

Stub::Payload Stub::nextPayload() {
    // Guarded although loads start on one thread here: the queue is shared by all copies of the set.
    return payloads_.withLock([](QList<Payload>& queue) {
        if (queue.isEmpty()) Log::fatal(QStringLiteral("Stub payloads should never be empty."));
        // A queue of one is copied and left in place, so the last payload answers every later call
        // and the queue never empties here.
        if (queue.size() == 1) return queue.first();
        return queue.takeFirst();
    });
}

void Stub::record(AnsweredRequest request) {
    requests_.withLock([&](Answered& answered) {
        answered.ring[size_t(answered.next)] = std::move(request);
        // next wraps modulo 32, while count stops at 32. After 33 records, next is 1, count is 32
        // and slot 0 holds the 33rd request.
        answered.next = (answered.next + 1) % keptRequests;
        answered.count = std::min(answered.count + 1, keptRequests);
    });
}

QList<Stub::AnsweredRequest> Stub::requests() const {
    const Answered answered = requests_.get();
    // Until the ring fills, the oldest is slot 0; after that it is the slot next will overwrite.
    // With 33 records, reading starts at slot 1 (the 2nd request) and ends at slot 0.
    const qsizetype oldest = answered.count < keptRequests ? 0 : answered.next;
    QList<AnsweredRequest> list;
    for (qsizetype i = 0; i < answered.count; ++i) list.append(answered.ring[size_t((oldest + i) % keptRequests)]);
    return list;
}

// The count includes the repeating last payload, so it stays at least 1 once the queue has been
// filled.
qsizetype Stub::pendingPayloads() const { return payloads_.get().size(); }

} // namespace QM::API
