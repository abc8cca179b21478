/*
 * Converts a support category to and from JSON.
 */
#include "SupportContent/Category.h"

#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<Category, DecodingError> Category::fromJson(Json::Value json, const Json::Path& path) {
    using T = Category;
    // Json::fromFields reads the "id", "name", "symbol" and "target" keys of `json` into the
    // matching members, with errors placed under `path`.
    return Json::fromFields(json, path, Json::field("id", &T::id), Json::field("name", &T::name),
                            Json::field("symbol", &T::symbol), Json::field("target", &T::target));
}

QJsonObject Category::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("symbol"), symbol}};
    // "target" is written only when present.
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    return o;
}

} // namespace QM::SupportContent
