/*
 * Declares a support video: its ID, its category ID, video and poster URLs relative to the content
 * base, related article IDs, and an optional target and context; equality compares every field.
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

struct Video {
    QString id;
    QString categoryID;
    RelativeURL url;
    RelativeURL posterURL;
    QStringList relatedArticleIDs;
    std::optional<Target> target;
    std::optional<QString> context;

    static Result<Video, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const Video&, const Video&) = default;
};

} // namespace QM::SupportContent
