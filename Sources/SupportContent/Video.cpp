#include "SupportContent/Video.h"

#include "SupportContent/ContentJson.h"

namespace QM::Support {

Result<Video, DecodingError> Video::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    Video v;
    v.id = r.string(QStringLiteral("id"));
    v.categoryID = r.string(QStringLiteral("category"));
    v.url = r.model<RelativeURL>(QStringLiteral("url"));
    v.posterURL = r.model<RelativeURL>(QStringLiteral("poster_url"));
    v.relatedArticleIDs = ContentJson::stringList(r, QStringLiteral("related_articles"));
    v.target = r.optionalModel<Target>(QStringLiteral("target"));
    v.context = r.optionalString(QStringLiteral("context"));
    return r.finish(std::move(v));
}

QJsonObject Video::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("category"), categoryID},
                  {QStringLiteral("url"), url.toJson()},
                  {QStringLiteral("poster_url"), posterURL.toJson()},
                  {QStringLiteral("related_articles"), QJsonArray::fromStringList(relatedArticleIDs)}};
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    ContentJson::putOptional(o, QStringLiteral("context"), context, [](const QString& s) { return QJsonValue(s); });
    return o;
}

} // namespace QM::Support
