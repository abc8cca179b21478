#include "SupportContent/Page.h"

#include "SupportContent/ContentJson.h"

namespace QM::Support {

Result<Page, DecodingError> Page::fromJson(const QJsonValue& json, const QString& path) {
    Json::Reader r(json, path);
    Page p;
    p.id = r.string(QStringLiteral("id"));
    p.title = r.optionalString(QStringLiteral("title"));
    p.subtitle = r.optionalString(QStringLiteral("subtitle"));
    p.imageURL = r.optionalModel<RelativeURL>(QStringLiteral("image_url"));
    p.content = r.optionalString(QStringLiteral("content"));
    p.target = r.optionalModel<Target>(QStringLiteral("target"));
    p.duration = ContentJson::optionalNumber(r, QStringLiteral("duration"));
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

} // namespace QM::Support
