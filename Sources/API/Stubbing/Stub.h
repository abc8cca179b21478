#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>

#include "API/APIError.h"
#include "API/Namespace.h"
#include "Core/Protected.h"

namespace QM::API {

// The canned answers of one route, served in order; the last one repeats.
// A stub is shared by every copy of its set: its identity matters.
class Stub {
public:
    using Delay = std::chrono::milliseconds;

    struct Payload {
        // An HTTP answer with an already encoded body.
        struct Response {
            int statusCode = 200;
            QByteArray body;
            std::optional<Delay> delay;
        };
        // A transport failure.
        struct NetworkFailure {
            NetworkError error;
            std::optional<Delay> delay;
        };
        std::variant<Response, NetworkFailure> value;

        static Payload response(int statusCode, QByteArray body, std::optional<Delay> delay = std::nullopt) {
            return {Response{statusCode, std::move(body), delay}};
        }
        static Payload networkError(NetworkError error, std::optional<Delay> delay = std::nullopt) {
            return {NetworkFailure{std::move(error), delay}};
        }
        // A 200 answer whose body is the success envelope of data, dated now.
        static Payload success(const QJsonValue& data, std::optional<Delay> delay = std::nullopt);
        // A failure envelope carrying the error, dated now.
        static Payload failure(int statusCode, const ResponseError& error, std::optional<Delay> delay = std::nullopt);

        std::optional<Delay> payloadDelay() const;
    };

    // What a stub answered, in the order of delivery; only the latest are kept, so that a long
    // offline session does not hold every request it made (headers and bodies) in memory.
    static constexpr qsizetype keptRequests = 32;
    struct AnsweredRequest {
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
    };

    // payloads must not be empty.
    Stub(QList<Payload> payloads, std::optional<Delay> delay);
    // One success payload for data; the stub's own delay is one second.
    static std::shared_ptr<Stub> success(const QJsonValue& data, std::optional<Delay> payloadDelay = std::nullopt);
    // The wait of the canned answers: the stub_delay_ms setting, a second unless set.
    static Delay defaultDelay();

    // The next answer; a queue of one keeps its last payload.
    Payload nextPayload();
    std::optional<Delay> delay() const { return delay_; }
    void record(AnsweredRequest request);
    // Oldest first.
    QList<AnsweredRequest> requests() const;
    qsizetype pendingPayloads() const;

private:
    Protected<QList<Payload>> payloads_;
    std::optional<Delay> delay_;
    // A ring of the latest: the oldest is overwritten in place and nothing moves.
    struct Answered {
        std::array<AnsweredRequest, keptRequests> ring;
        qsizetype next = 0;
        qsizetype count = 0;
    };
    Protected<Answered> requests_;
};

} // namespace QM::API
