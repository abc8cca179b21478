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
    // Sent, and no answer says how it ended (none came, none could be read, or a server error):
    // a charge may have been taken.
    bool isOutcomeUnknown = false;

    QString localizedDescription() const;
    friend bool operator==(const FiservTTPRequestError&, const FiservTTPRequestError&) = default;
};

} // namespace QM::Processors
