/*
 * Converts the backend's error object to and from JSON and renders it as a log line. Decoding
 * reads the three named fields through Json::fromFields, and encoding writes the same keys back.
 */
#include "API/Pipeline/ResponseError.h"

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "Core/Log.h"

namespace QM::API {

Result<ResponseError, DecodingError> ResponseError::fromJson(Json::Value json, const Json::Path& path) {
    using T = ResponseError;
    return Json::fromFields(json, path, Json::field("statusCode", &T::statusCode),
                            Json::field("description", &T::description),
                            Json::field("presentableDescription", &T::presentableDescription));
}

QJsonObject ResponseError::toJson() const {
    QJsonObject o{{QStringLiteral("statusCode"), statusCode}, {QStringLiteral("description"), description}};
    // An absent presentableDescription is left out rather than written as null, so the key appears
    // only when there is a value.
    if (presentableDescription) o.insert(QStringLiteral("presentableDescription"), *presentableDescription);
    return o;
}

QString ResponseError::text() const {
    return QStringLiteral("ResponseError(statusCode: %1, description: %2, presentableDescription: %3)")
        .arg(statusCode)
        .arg(Log::outside(description), ModelReading::optionalText(presentableDescription));
}

} // namespace QM::API
