#pragma once

#include <QByteArray>

#include "API/APIError.h"
#include "API/Namespace.h"
#include "API/Pipeline/Response.h"

namespace QM::API {

// An answer's body to the route's model: malformed JSON, a bad envelope or
// model become decoding errors (an unreadable date unknown), a "Failed"
// envelope the response error it carries.
template <class T>
Result<T, APIError> decodeResponse(const QByteArray& body) {
    using R = Result<T, APIError>;
    const auto document = Json::Document::parse(body);
    if (!document.isSuccess()) return R::failure(APIError::decoding(document.error()));
    auto envelope = Response<T>::fromJson(document.value().root());
    if (!envelope.isSuccess()) return R::failure(APIError::from(envelope.error()));
    auto& result = envelope.value().result;
    if (!result.isSuccess()) return R::failure(APIError::response(result.error()));
    return R::success(std::move(result).value());
}

} // namespace QM::API
