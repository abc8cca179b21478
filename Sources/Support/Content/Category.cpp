/*
 * Converts a support category to and from JSON: fromJson reads the required "id", "name" and
 * "symbol" strings and an optional "target" through one reader, whose finish returns the category
 * or the decoding error.
 */
#include "Support/Content/Category.h"

#include "Support/Content/ContentJson.h"

namespace QM::Support {

Result<Category, DecodingError> Category::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    Category c;
    c.id = r.string("id");
    c.name = r.string("name");
    c.symbol = r.string("symbol");
    c.target = r.optionalModel<Target>("target");
    return r.finish(std::move(c));
}

QJsonObject Category::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("symbol"), symbol}};
    // "target" is written only when the category has one.
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    return o;
}

} // namespace QM::Support
