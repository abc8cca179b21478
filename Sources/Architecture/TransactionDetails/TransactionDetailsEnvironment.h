#pragma once

#include <memory>

#include "API/BackendClient.h"
#include "Architecture/Namespace.h"
#include "Architecture/Receipt/ReceiptEnvironment.h"
#include "Core/UnimplementedClock.h"

namespace QM::Architecture::TransactionDetails {

// What one payment's details need: the backend client and the clock of their pauses.
struct Environment {
    BackendClient api;
    std::shared_ptr<Clock> clock = UnimplementedClock::make();

    Receipt::Environment receipt() const { return {api, clock}; }
};

} // namespace QM::Architecture::TransactionDetails
