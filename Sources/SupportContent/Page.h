#pragma once

#include <optional>

#include <QJsonObject>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/RelativeURL.h"
#include "SupportContent/Target.h"

namespace QM::SupportContent {

// One page of a page set.
struct Page {
    // How a screen shows a page set; not part of the file.
    enum class Theme { plain, card };

    QString id;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<RelativeURL> imageURL; // a picture, or a looping video when it ends in ".mp4"
    std::optional<QString> content;      // Markdown
    std::optional<Target> target;
    std::optional<double> duration; // seconds on screen in a carousel

    static Result<Page, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const Page&, const Page&) = default;
};

} // namespace QM::SupportContent
