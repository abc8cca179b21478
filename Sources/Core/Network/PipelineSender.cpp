/*
 * Adapts HttpExchange to the RequestSender callback. make captures the size limit. Each call
 * starts a coroutine that sends on the thread's shared manager and reports the outcome through
 * done.
 */
#include "Core/Network/PipelineSender.h"

#include <qcoro/qcorotask.h>

#include "Core/Namespace.h"
#include "Core/Network/HttpExchange.h"
#include "Core/Network/NetworkAccess.h"

namespace QM::Core {

namespace {

QCoro::Task<> sendOnce(QNetworkRequest request, QByteArray method, QByteArray body, qint64 limit,
                       std::function<void(int, const QString&)> done) {
    // Named, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
    auto sending = HttpExchange::send(NetworkAccess::forThisThread(), std::move(request), std::move(method),
                                      std::move(body), limit);
    const HttpExchange::Answer answer = co_await std::move(sending);
    // A refused or failed answer gives status 0 and a message; for example, a limit of 1048576
    // gives "The answer is larger than 1048576 bytes.". An arrived answer gives its status and an
    // empty message.
    if (answer.tooLarge) done(0, QStringLiteral("The answer is larger than %1 bytes.").arg(limit));
    else if (!answer.arrived()) done(0, answer.transportErrorText);
    else done(answer.status, {});
}

} // namespace

RequestSender PipelineSender::make(qint64 maxResponseBytes) {
    return [maxResponseBytes](QNetworkRequest request, QByteArray method, QByteArray body,
                              std::function<void(int, const QString&)> done) {
        // The returned task is not kept; the caller learns the result only through done.
        sendOnce(std::move(request), std::move(method), std::move(body), maxResponseBytes, std::move(done));
    };
}

} // namespace QM::Core
