#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "API/Namespace.h"
#include "Core/Json.h"
#include <Quillmark/Result.h>

namespace QM::API {

// The backend's error object, the "data" of a "Failed" envelope.
struct ResponseError {
    qint64 statusCode = 0;
    QString description;
    std::optional<QString> presentableDescription;

    static Result<ResponseError, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString text() const;
    friend bool operator==(const ResponseError&, const ResponseError&) = default;
};

} // namespace QM::API
