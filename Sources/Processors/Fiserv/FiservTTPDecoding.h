#pragma once

#include <QByteArray>

#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM {

// Reads a whole answer body of the Tap to Pay service as one message type.
template <class T>
Result<T, DecodingError> decodeFiservTTP(const QByteArray& body) {
    const auto json = Json::parse(body);
    if (!json.isSuccess()) return Result<T, DecodingError>::failure(json.error());
    return T::fromJson(json.value());
}

} // namespace QM
