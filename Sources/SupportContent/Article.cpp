/*
 * Converts an article of the support content to and from JSON. fromJson reads every field through
 * one reader and maps the "kind" and "theme" strings to their enums. toJson writes the enums back
 * as the same strings and leaves out subtitle, target and context when they are absent.
 */
#include "SupportContent/Article.h"

#include "Core/Log.h"
#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<Article, DecodingError> Article::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    Article a;
    a.id = r.string("id");
    a.title = r.string("title");
    a.subtitle = r.optionalString("subtitle");
    a.categoryID = r.string("category");
    a.url = r.model<RelativeURL>("url");
    const QString kind = r.string("kind");
    // The `r.ok()` guard reports an unknown kind only when no earlier field has failed, so the
    // reader keeps the first error. A missing "kind" is already a failure from `r.string`, and is
    // not reported a second time.
    if (kind == u"link") a.kind = Kind::link;
    else if (kind == u"markdown") a.kind = Kind::markdown;
    else if (r.ok()) r.fail("kind", QStringLiteral("unknown kind %1").arg(Log::outside(kind)));
    // Reading goes on after a failure; the reader's finish decides whether the article or the
    // first error is returned.
    a.posterURL = r.model<RelativeURL>("poster_url");
    // Each item must be a string. For example, a number at index 1 fails the reader at
    // "related_videos[1]".
    a.relatedVideoIDs = r.stringList("related_videos");
    const QString theme = r.string("theme");
    if (theme == u"light") a.theme = Theme::light;
    else if (theme == u"dark") a.theme = Theme::dark;
    else if (r.ok()) r.fail("theme", QStringLiteral("unknown theme %1").arg(Log::outside(theme)));
    a.target = r.optionalModel<Target>("target");
    a.context = r.optionalString("context");
    return r.finish(std::move(a));
}

QJsonObject Article::toJson() const {
    // The kind and theme ternaries map every value that is not link or light to "markdown" or
    // "dark", the two strings fromJson accepts.
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("category"), categoryID},
                  {QStringLiteral("url"), url.toJson()},
                  {QStringLiteral("kind"), kind == Kind::link ? QStringLiteral("link") : QStringLiteral("markdown")},
                  {QStringLiteral("poster_url"), posterURL.toJson()},
                  {QStringLiteral("related_videos"), QJsonArray::fromStringList(relatedVideoIDs)},
                  {QStringLiteral("theme"), theme == Theme::light ? QStringLiteral("light") : QStringLiteral("dark")}};
    ContentJson::putOptional(o, QStringLiteral("subtitle"), subtitle, [](const QString& s) { return QJsonValue(s); });
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    ContentJson::putOptional(o, QStringLiteral("context"), context, [](const QString& s) { return QJsonValue(s); });
    return o;
}

} // namespace QM::SupportContent
