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

// As above, for the answer to a route that moves or records money: a "Success" envelope counts
// only under a success status (2xx). Under any other the answer contradicts itself and is not
// believed; a "Failed" envelope keeps its error whatever the status.
template <class T>
Result<T, APIError> decodeResponse(int statusCode, const QByteArray& body) {
    auto decoded = decodeResponse<T>(body);
    if (decoded.isSuccess() && (statusCode < 200 || statusCode > 299))
        return Result<T, APIError>::failure(APIError::unexpectedResponse());
    return decoded;
}

} // namespace QM::API
