#pragma once

#include <QByteArray>

#include "Core/Json.h"
#include "Processors/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Processors {

// Reads a whole answer body of the Tap to Pay service as one message type.
template <class T>
Result<T, DecodingError> decodeFiservTTP(const QByteArray& body) {
    return Json::decode<T>(body);
}

} // namespace QM::Processors
