#pragma once

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>

#include "Core/Decimal.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>
#include "Processors/Fiserv/FiservTTPChargeResponseGatewayResponse.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The answer to a token request; its access token links the account and prepares the reader.
struct FiservTTPTokenResponse {
    FiservTTPChargeResponseGatewayResponse gatewayResponse;
    QString accessToken;
    qint64 accessTokenTimeToLive;
    QString accessTokenType;

    static Result<FiservTTPTokenResponse, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    friend bool operator==(const FiservTTPTokenResponse&, const FiservTTPTokenResponse&) = default;
};

} // namespace QM::Processors
