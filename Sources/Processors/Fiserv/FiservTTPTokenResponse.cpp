/*
 * Decodes the token response from JSON. Json::fromFields maps each listed key onto the member it
 * names, starting from the given path, and returns either the filled struct or a DecodingError.
 */
#include "Processors/Fiserv/FiservTTPTokenResponse.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

Result<FiservTTPTokenResponse, DecodingError> FiservTTPTokenResponse::fromJson(Json::Value json,
                                                                               const Json::Path& path) {
    using T = FiservTTPTokenResponse;
    return Json::fromFields(json, path, Json::field("gatewayResponse", &T::gatewayResponse),
                            Json::field("accessToken", &T::accessToken),
                            Json::field("accessTokenTimeToLive", &T::accessTokenTimeToLive),
                            Json::field("accessTokenType", &T::accessTokenType));
}

} // namespace QM::Processors
