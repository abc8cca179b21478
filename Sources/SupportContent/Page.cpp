/*
 * Reads one page from JSON and writes it back. Only "id" is required and every other field is
 * optional. toJson uses the same key names that fromJson reads, such as "image_url" for imageURL.
 */
#include "SupportContent/Page.h"

#include "SupportContent/ContentJson.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

Result<Page, DecodingError> Page::fromJson(Json::Value json, const Json::Path& path) {
    Json::Reader r(json, path);
    Page p;
    p.id = r.string("id");
    p.title = r.optionalString("title");
    p.subtitle = r.optionalString("subtitle");
    p.imageURL = r.optionalModel<RelativeURL>("image_url");
    p.content = r.optionalString("content");
    p.target = r.optionalModel<Target>("target");
    // duration is read as a plain number; nothing here checks its sign or range.
    p.duration = r.optionalNumber("duration");
    // finish yields either the page or the reader's decoding error from any of the fields above.
    return r.finish(std::move(p));
}

QJsonObject Page::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}};
    const auto text = [](const QString& s) { return QJsonValue(s); };
    ContentJson::putOptional(o, QStringLiteral("title"), title, text);
    ContentJson::putOptional(o, QStringLiteral("subtitle"), subtitle, text);
    ContentJson::putOptional(o, QStringLiteral("image_url"), imageURL, [](const RelativeURL& u) { return u.toJson(); });
    ContentJson::putOptional(o, QStringLiteral("content"), content, text);
    ContentJson::putOptional(o, QStringLiteral("target"), target, [](const Target& t) { return t.toJson(); });
    ContentJson::putOptional(o, QStringLiteral("duration"), duration, [](double d) { return QJsonValue(d); });
    return o;
}

} // namespace QM::SupportContent
