#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include <Quillmark/Result.h>
#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderError.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderSession.h"

namespace QM::Core {
class Clock;
class Lifetime;
} // namespace QM::Core

namespace QM::ProximityReader {

// A failure of a reader operation that is not a reader error, by its text.
struct UnexpectedReaderError {
    QString description;
    friend bool operator==(const UnexpectedReaderError&, const UnexpectedReaderError&) = default;
};

using ReaderFailure = std::variant<PaymentCardReaderError, UnexpectedReaderError>;

// The simulated card reader: linking and preparation succeed after fixed waits
// and report progress. Subclasses may fail, as a real reader would.
class PaymentCardReader {
public:
    using FailureStep = std::function<Result<Nothing, PaymentCardReaderError>()>;
    // Called with a progress percentage, or with nothing for "not ready".
    using UpdateHandler = std::function<void(std::optional<int>)>;
    using PrepareResult = Result<std::shared_ptr<PaymentCardReaderSession>, ReaderFailure>;

    // A null clock means the system clock.
    PaymentCardReader(QString id, std::vector<FailureStep> preparationFailures, std::shared_ptr<Clock> clock = nullptr);
    virtual ~PaymentCardReader();

    // The two steps a flow's reader is made with: a service connection error, then nothing.
    static std::vector<FailureStep> flowPreparationFailures();

    const QString& id() const { return id_; }
    // Kept as given; no operation runs these steps.
    std::vector<FailureStep> preparationFailures;

    // Each waits on the reader's clock; when `lifetime` ends (nobody wants the outcome any more)
    // the waits end at once and a preparation stops, failing as cancelled.
    virtual QCoro::Task<> linkAccount(QString token, std::shared_ptr<Lifetime> lifetime = nullptr);
    // Reports nothing, 0, then 10 to 100 with a 0.1 s wait before each step; without a
    // handler returns a session at once.
    virtual QCoro::Task<PrepareResult> prepare(QString token, UpdateHandler updateHandler,
                                               std::shared_ptr<Lifetime> lifetime = nullptr);

protected:
    Clock& clock() const { return *clock_; }

private:
    QString id_;
    std::shared_ptr<Clock> clock_;
    // The simulated wait of each step of linking and preparing: reader_step_delay_ms, 100 unless set.
    std::chrono::milliseconds stepWait_;
};

} // namespace QM::ProximityReader
