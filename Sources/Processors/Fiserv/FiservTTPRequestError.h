#pragma once

#include <optional>

#include <QString>

#include "Processors/Namespace.h"

namespace QM::Processors {

// A failed request to the processor's Tap to Pay service: a short message and,
// where there is one, the detail (a transport error or the service's own answer).
struct FiservTTPRequestError {
    QString errorMessage;
    std::optional<QString> failureReason;
    // Sent, and no answer says how it ended (none came, none could be read, a server error, or a
    // refusal whose body reads as a charge that was not declined): a charge may have been taken.
    bool isOutcomeUnknown = false;
    // The status of the answer that refused the request; 0 when no answer came.
    int status = 0;
    // The processor's id of the charge, when an answer that could not be believed carried one.
    std::optional<QString> transactionId = std::nullopt;

    QString localizedDescription() const;
    friend bool operator==(const FiservTTPRequestError&, const FiservTTPRequestError&) = default;
};

} // namespace QM::Processors
