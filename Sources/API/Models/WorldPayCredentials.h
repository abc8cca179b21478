#pragma once

#include <QJsonObject>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// The processor account of the external card reader. Its text form masks the token.
struct WorldPayCredentials {
    QString accountToken;
    QString accountId;
    QString acceptorId;
    QString applicationId;
    QString applicationVersion;
    QString applicationName;

    static Result<WorldPayCredentials, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const WorldPayCredentials&, const WorldPayCredentials&) = default;
};

} // namespace QM::API
