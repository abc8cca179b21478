#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "API/APIError.h"
#include "API/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::API {

// A client's call that was never given: it fails with the call's name and reaches nothing.
// The name travels as the coroutine's own argument, so the call outlives the function it came from.
template <typename Value>
QCoro::Task<Result<Value, APIError>> notGivenResult(QString name) {
    co_return Result<Value, APIError>::failure(APIError::notGiven(name));
}

template <typename Value, typename... Args>
auto notGivenCall(QString name) {
    return [name = std::move(name)](Args...) { return notGivenResult<Value>(name); };
}

} // namespace QM::API
