#pragma once

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "API/Namespace.h"
#include "API/QuillmarkAPI.h"

namespace QM::API {

// The backend's answer to a charge it carries out itself (the direct payment), read so that only
// an answer in words the kit knows says paid. A server error may come from a gateway that gave up
// after passing the charge on: whatever its body, the outcome is unknown. A status text the kit
// does not know is kept as `Transaction::Status::unknown`, never read as final.
struct ChargeAnswer {
    static Result<Transaction, APIError> read(const QuillmarkAPI::RawResponse& raw);
    // The domain of the error of a charge answered with a server error.
    static constexpr const char* serverErrorDomain = "QM.ChargeAnswer";
};

} // namespace QM::API
