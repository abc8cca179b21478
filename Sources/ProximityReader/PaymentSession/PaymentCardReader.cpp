/*
 * Simulates a card reader. Linking and preparing are timed waits on the injected clock, each one
 * step long, with the step read once from the readerStepDelayMs setting; both ignore the token.
 * Preparation reports progress to its handler, can be cut short by an ending lifetime, and ends
 * with a new session. flowPreparationFailures supplies a two-step script: a service connection
 * error, then a success.
 */
#include "ProximityReader/PaymentSession/PaymentCardReader.h"

#include "Core/Clock.h"
#include "Core/Log.h"
#include "Core/SettingsTable.h"
#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

PaymentCardReader::PaymentCardReader(QString id, std::vector<FailureStep> preparationFailures,
                                     std::shared_ptr<Clock> clock)
    : preparationFailures(std::move(preparationFailures)), id_(std::move(id)),
      clock_(clock ? std::move(clock) : SystemClock::shared()), stepWait_(SettingsTable::readerStepDelayMs.value()) {}

PaymentCardReader::~PaymentCardReader() = default;

std::vector<PaymentCardReader::FailureStep> PaymentCardReader::flowPreparationFailures() {
    return {
        [] {
            return Result<Nothing, PaymentCardReaderError>::failure(
                PaymentCardReaderError::Case::serviceConnectionError);
        },
        [] { return Result<Nothing, PaymentCardReaderError>::success(Nothing{}); },
    };
}

QCoro::Task<> PaymentCardReader::linkAccount(QString token, std::shared_ptr<Lifetime> lifetime) {
    Q_UNUSED(token) // the simulated reader accepts any token
    Log::shared().log(QStringLiteral("*** Linking account."), Log::Severity::info);
    // The clock is copied into the frame so it stays alive across the suspension even if the
    // reader goes.
    const std::shared_ptr<Clock> clock = clock_;
    co_await clock->sleep(stepWait_, std::move(lifetime));
}

QCoro::Task<PaymentCardReader::PrepareResult> PaymentCardReader::prepare(QString token, UpdateHandler updateHandler,
                                                                         std::shared_ptr<Lifetime> lifetime) {
    Q_UNUSED(token)
    if (updateHandler) {
        // The clock outlives this frame even if the reader is released meanwhile.
        const std::shared_ptr<Clock> clock = clock_;
        updateHandler(std::nullopt);
        updateHandler(0);
        // Ten waits in all: with a 200 ms step the handler sees nullopt, 0, 10, 20 … 100 (twelve
        // calls) over about two seconds.
        for (int percent = 10; percent <= 100; percent += 10) {
            co_await clock->sleep(stepWait_, lifetime);
            // Checked after every wait, so an ended lifetime never reports a further percentage; a
            // null lifetime never cancels.
            if (lifetime && lifetime->hasEnded())
                co_return PrepareResult::failure(
                    UnexpectedReaderError{QStringLiteral("The preparation was cancelled.")});
            updateHandler(percent);
        }
    }
    // Without a handler there are no waits, and the session is returned at once.
    co_return PrepareResult::success(std::make_shared<PaymentCardReaderSession>());
}

} // namespace QM::ProximityReader
