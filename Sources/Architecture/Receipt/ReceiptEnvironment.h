#pragma once

#include <memory>

#include "API/BackendClient.h"
#include "Architecture/Namespace.h"
#include "Core/UnimplementedClock.h"

namespace QM::Architecture::Receipt {

// What the receipt input needs: the backend client and the clock of its pauses.
struct Environment {
    BackendClient api;
    std::shared_ptr<Clock> clock = UnimplementedClock::make();
};

} // namespace QM::Architecture::Receipt
