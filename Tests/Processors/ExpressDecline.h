#pragma once

#include <optional>

#include <QString>

#include "API/APIError.h"

using namespace QM::API;

namespace QM::Test {

// The error a declined external-reader or XML sale comes back as.
inline APIError expressDeclined(ExpressResponseCode code, std::optional<QString> message) {
    return APIError::processor(
        ProcessorError::transactionDeclined(ProcessorResponseCode::express(code, std::move(message))));
}

} // namespace QM::Test
