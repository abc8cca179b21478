#pragma once

#include <optional>

#include "Architecture/Namespace.h"
#include "Architecture/TransactionDetails/TransactionDetailsState.h"

namespace QM::Architecture::Postsale {

// The postsale screen: the payment just taken, or nothing after a failure.
struct State {
    // What the card says without a payment; it speaks only of the charge just attempted.
    enum class Failure {
        // Refused, or never sent: charging again is safe.
        failed,
        // Approved, but the backend has not recorded it: trying again records it, never charges again.
        approvedButUnrecorded,
        // Sent, but no answer came: the card may have been charged, so Payments is checked first.
        outcomeUnknown,
    };

    std::optional<TransactionDetails::State> details;
    Failure failure = Failure::failed;
    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Architecture::Postsale
