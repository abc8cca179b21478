#pragma once

#include <variant>

#include "API/Models/FiServCredentials.h"
#include "API/Models/WorldPayCredentials.h"
#include "API/Namespace.h"

namespace QM::API {

// The merchant's processor credentials; the keys present decide the form, and
// the JSON form is the carried object alone.
struct ProcessorCredentials {
    std::variant<WorldPayCredentials, FiServCredentials> value;

    static ProcessorCredentials worldPay(WorldPayCredentials c) { return {std::move(c)}; }
    static ProcessorCredentials fiserv(FiServCredentials c) { return {std::move(c)}; }

    const WorldPayCredentials* worldPayCredentials() const { return std::get_if<WorldPayCredentials>(&value); }
    const FiServCredentials* fiservCredentials() const { return std::get_if<FiServCredentials>(&value); }

    static Result<ProcessorCredentials, DecodingError> fromJson(Json::Value json, const Json::Path& path = {});
    QJsonObject toJson() const;
    QString description() const;
    friend bool operator==(const ProcessorCredentials&, const ProcessorCredentials&) = default;
};

} // namespace QM::API
