/*
 * Declares a category of support content: identifier, name, symbol and an optional target.
 */
#pragma once

#include <optional>

#include <QJsonObject>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/Target.h"

namespace QM::SupportContent {

struct Category {
    QString id;
    QString name;
    QString symbol;
    // Left out of toJson's output when empty.
    std::optional<Target> target;

    static Result<Category, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const Category&, const Category&) = default;
};

} // namespace QM::SupportContent
