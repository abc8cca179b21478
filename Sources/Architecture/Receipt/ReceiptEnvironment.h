#pragma once

#include <memory>

#include "API/QuillmarkAPI.h"
#include "Core/Clock.h"

namespace QM::Receipt {

// What the receipt input needs: the backend client and the clock of its pauses.
struct Environment {
    std::shared_ptr<QuillmarkAPI> api;
    std::shared_ptr<Clock> clock;
};

} // namespace QM::Receipt
