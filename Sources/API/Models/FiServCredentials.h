#pragma once

#include <QJsonObject>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// Access to the processor's Tap to Pay service. Its text form masks key and secret.
struct FiServCredentials {
    QString apiKey;
    QString apiSecret;
    QString merchantId;
    QString terminalId;

    static Result<FiServCredentials, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const FiServCredentials&, const FiServCredentials&) = default;
};

} // namespace QM::API
