#pragma once

#include <optional>

#include "Architecture/TransactionDetails/TransactionDetailsState.h"

namespace QM::Postsale {

// The postsale screen: the payment just taken, or nothing after a failure.
struct State {
    std::optional<TransactionDetails::State> details;
    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Postsale
