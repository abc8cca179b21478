#include "Processors/Fiserv/FiservTTPTokenResponse.h"

namespace QM {

Result<FiservTTPTokenResponse, DecodingError> FiservTTPTokenResponse::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    FiservTTPTokenResponse value;
    value.gatewayResponse = r.model<FiservTTPChargeResponseGatewayResponse>(QStringLiteral("gatewayResponse"));
    value.accessToken = r.string(QStringLiteral("accessToken"));
    value.accessTokenTimeToLive = r.integer(QStringLiteral("accessTokenTimeToLive"));
    value.accessTokenType = r.string(QStringLiteral("accessTokenType"));
    return r.finish(std::move(value));
}

} // namespace QM
