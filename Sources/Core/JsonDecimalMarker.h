#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include "Core/Namespace.h"

namespace QM::Core::JsonDecimalMarker {

// QJsonDocument can only write numbers through double, so a decimal stands in the writer's tree
// as a pair that no text can be, nor any parsed JSON (JSON has no NaN): [NaN, "exact text"].
// Json::serialize writes it as the exact number text.
inline QJsonValue mark(const QString& text) { return QJsonArray{std::numeric_limits<double>::quiet_NaN(), text}; }

// The number text of a decimal so marked; nothing for any other value.
inline std::optional<QString> textOf(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair.at(0).isDouble() || !std::isnan(pair.at(0).toDouble()) || !pair.at(1).isString())
        return std::nullopt;
    return pair.at(1).toString();
}

} // namespace QM::Core::JsonDecimalMarker
