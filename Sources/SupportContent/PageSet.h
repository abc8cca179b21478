#pragma once

#include <optional>

#include <QJsonObject>
#include <QStringList>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/Target.h"

namespace QM::SupportContent {

// An ordered group of pages shown as a carousel.
struct PageSet {
    QString id;
    QStringList ids; // page ids in showing order; shuffled at reading when orderRandomly
    bool orderRandomly = false;
    bool offsetRandomly = false;
    std::optional<Target> target;

    static Result<PageSet, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonObject toJson() const;
    friend bool operator==(const PageSet&, const PageSet&) = default;
};

} // namespace QM::SupportContent
