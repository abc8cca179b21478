/*
 * Declares an article of the support content: its identity and texts, the category it belongs to,
 * the document or page it opens and how that is shown, a poster, related videos and an optional
 * target. It also declares its JSON reading and writing and member-wise equality.
 */
#pragma once

#include <optional>

#include <QJsonObject>
#include <QStringList>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/RelativeURL.h"
#include "SupportContent/Target.h"

namespace QM::SupportContent {

struct Article {
    enum class Kind { link, markdown };
    enum class Theme { light, dark };

    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString categoryID;
    RelativeURL url; // the web page (link) or the Markdown document (markdown)
    // Markdown only until fromJson reads "kind"; an unknown value fails decoding rather than
    // keeping this default.
    Kind kind = Kind::markdown;
    RelativeURL posterURL;
    // Identifiers of videos, read from the required "related_videos" list.
    QStringList relatedVideoIDs;
    Theme theme = Theme::light;
    // Optional keys are absent from the JSON toJson writes.
    std::optional<Target> target;
    std::optional<QString> context;

    static Result<Article, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const Article&, const Article&) = default;
};

} // namespace QM::SupportContent
