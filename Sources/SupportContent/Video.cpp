/*
 * Reads a video record from a JSON object and writes it back under the same keys. Every field goes
 * through one Json::Reader, and its finish gives the Result. url and poster_url are resolved by
 * RelativeURL against the content base; target and context may be absent.
 */
#include "SupportContent/Video.h"

#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<Video, DecodingError> Video::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    Video v;
    v.id = r.string("id");
    v.categoryID = r.string("category");
    v.url = r.model<RelativeURL>("url");
    v.posterURL = r.model<RelativeURL>("poster_url");
    v.relatedArticleIDs = r.stringList("related_articles");
    v.target = r.optionalModel<Target>("target");
    v.context = r.optionalString("context");
    return r.finish(std::move(v));
}

QJsonObject Video::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("category"), categoryID},
                  {QStringLiteral("url"), url.toJson()},
                  {QStringLiteral("poster_url"), posterURL.toJson()},
                  {QStringLiteral("related_articles"), QJsonArray::fromStringList(relatedArticleIDs)}};
    // target and context go through putOptional, unlike the five keys always written above.
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    ContentJson::putOptional(o, QStringLiteral("context"), context, [](const QString& s) { return QJsonValue(s); });
    return o;
}

} // namespace QM::SupportContent
