/*
 * Runs one reader preparation per stream. preparationEvents starts the prepare coroutine with a
 * strong reference to the session and the stream's continuation, and the coroutine forwards the
 * reader's progress into the stream. A first failure of accountNotLinked leads to linking the
 * account and one more preparation. Success stores the reader session on the object and yields
 * ready; a failure is logged and reported to analytics, and when it is a reader error it is also
 * yielded as an error event. Each outcome finishes the stream.
 */
#include "ProximityReader/PaymentSession/PaymentSession.h"

#include "Core/Log.h"
#include "Core/Overloaded.h"
#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

namespace {

// Used as the file of each internal-error report, together with the fixed line numbers passed to
// fail.
const QString sourceFile = QStringLiteral("Sources/ProximityReader/PaymentSession");
// The reader does not examine the token.
const QString placeholderToken = QStringLiteral("payment-session");

} // namespace

PaymentSession::PaymentSession(std::shared_ptr<PaymentCardReader> reader, ProcessorAnalytics analytics)
    : reader_(std::move(reader)), analytics_(std::move(analytics)) {
    // A null reader is checked only where Q_ASSERT is active.
    Q_ASSERT(reader_);
}

// shared_from_this requires the session to be owned by a shared_ptr already; otherwise it throws
// std::bad_weak_ptr.
AsyncStream<PreparationEvent> PaymentSession::preparationEvents() {
    AsyncStream<PreparationEvent> stream;
    // Named arguments: GCC 12 may destroy a temporary passed to a coroutine twice.
    auto self = shared_from_this();
    auto continuation = stream.continuation();
    // Runs on its own; nothing holds or cancels it.
    prepare(self, continuation);
    return stream;
}

QCoro::Task<> PaymentSession::prepare(std::shared_ptr<PaymentSession> self,
                                      AsyncStream<PreparationEvent>::Continuation continuation) {
    // Maps the reader's callback to events: nothing becomes notReady, and a percentage such as 40
    // becomes progress(40). The continuation is captured by copy because the reader keeps the
    // handler.
    const auto handler = [continuation](std::optional<int> percent) {
        continuation.yield(percent ? PreparationEvent::progress(*percent) : PreparationEvent::notReady());
    };
    // Captures by reference, which holds because it is only called inside this coroutine. The
    // session is stored before ready is yielded, so a consumer reacting to ready finds it through
    // session().
    const auto succeed = [&](std::shared_ptr<PaymentCardReaderSession> session) {
        self->session_ = std::move(session);
        continuation.yield(PreparationEvent::ready());
        continuation.finish();
    };
    // Only a reader error becomes an error event. An unexpected failure is logged and reported,
    // but the stream just finishes with no last event. The two line arguments tell reader-error
    // reports apart from other reports.
    const auto fail = [&](const ReaderFailure& failure, int readerErrorLine, const QString& otherPrefix,
                          int otherLine) {
        std::visit(
            overloaded{
                [&](const PaymentCardReaderError& error) {
                    Log::shared().log(QStringLiteral("*** Preparation failed: ") + error.description(),
                                      Log::Severity::error);
                    // The report uses the description as both its localized and its plain text.
                    self->analytics_.reportInternalError(
                        {error.description(), error.description(), sourceFile, readerErrorLine});
                    continuation.yield(PreparationEvent::error(error));
                },
                [&](const UnexpectedReaderError& error) {
                    Log::shared().log(otherPrefix + Log::outside(error.description), Log::Severity::error);
                    self->analytics_.reportInternalError({error.description, error.description, sourceFile, otherLine});
                },
            },
            failure);
        continuation.finish();
    };

    // Nobody listens once the consumer went: the reader's waits end then, and nothing more is
    // reported, logged or kept.
    const std::shared_ptr<Lifetime> termination = continuation.termination();
    // A local strong reference keeps the reader alive across the awaits.
    const std::shared_ptr<PaymentCardReader> reader = self->reader_;
    auto first = co_await reader->prepare(placeholderToken, handler, termination);
    // Checked after every await: once the consumer has gone, the coroutine returns without storing
    // a session or yielding.
    if (continuation.isTerminated()) co_return;
    if (first.isSuccess()) {
        succeed(std::move(first).value());
        co_return;
    }
    const auto* readerError = std::get_if<PaymentCardReaderError>(&first.error());
    // Only accountNotLinked leads to a retry; every other first failure goes straight to fail.
    if (readerError && readerError->kind() == PaymentCardReaderError::Case::accountNotLinked) {
        // The linking's outcome is not examined; the second preparation decides the result. The
        // stream then carries the progress events of both preparations.
        co_await reader->linkAccount(placeholderToken, termination);
        if (continuation.isTerminated()) co_return;
        auto second = co_await reader->prepare(placeholderToken, handler, termination);
        if (continuation.isTerminated()) co_return;
        if (second.isSuccess()) {
            succeed(std::move(second).value());
        } else {
            // A second failure is reported with its own prefix and lines, and is not retried
            // again, even if it is accountNotLinked.
            fail(second.error(), 197, QStringLiteral("Inner reader received other error: "), 201);
        }
        co_return;
    }
    // The first failure was not accountNotLinked, or was not a reader error at all.
    fail(first.error(), 205, QStringLiteral("Reader received other error: "), 210);
}

} // namespace QM::ProximityReader
