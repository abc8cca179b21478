#pragma once

#include <memory>

#include "API/QuillmarkAPI.h"
#include "Architecture/Receipt/ReceiptEnvironment.h"
#include "Core/Clock.h"

namespace QM::TransactionDetails {

// What one payment's details need: the backend client and the clock of their pauses.
struct Environment {
    std::shared_ptr<QuillmarkAPI> api;
    std::shared_ptr<Clock> clock;

    Receipt::Environment receipt() const { return {api, clock}; }
};

} // namespace QM::TransactionDetails
