#include "SupportContent/Category.h"

#include "SupportContent/ContentJson.h"

namespace QM::Support {

Result<Category, DecodingError> Category::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    Category c;
    c.id = r.string(QStringLiteral("id"));
    c.name = r.string(QStringLiteral("name"));
    c.symbol = r.string(QStringLiteral("symbol"));
    c.target = r.optionalModel<Target>(QStringLiteral("target"));
    return r.finish(std::move(c));
}

QJsonObject Category::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("symbol"), symbol}};
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    return o;
}

} // namespace QM::Support
