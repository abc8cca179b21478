#include "Processors/Fiserv/FiservTTPTokenResponse.h"

namespace QM {

Result<FiservTTPTokenResponse, DecodingError> FiservTTPTokenResponse::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    FiservTTPTokenResponse value;
    value.gatewayResponse = r.model<FiservTTPChargeResponseGatewayResponse>("gatewayResponse");
    value.accessToken = r.string("accessToken");
    value.accessTokenTimeToLive = r.integer("accessTokenTimeToLive");
    value.accessTokenType = r.string("accessTokenType");
    return r.finish(std::move(value));
}

} // namespace QM
