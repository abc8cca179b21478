#pragma once

#include <QJsonArray>
#include <QStringList>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent::ContentJson {

// A required list of strings ("related_videos", "ids").
QStringList stringList(Json::Reader& reader, const QString& key);

// An optional number of seconds; a value that is not a number fails the reader.
std::optional<double> optionalNumber(Json::Reader& reader, const QString& key);

// Writes `value` under `key` only when it is present.
template <class T, class F>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value, F&& toJson) {
    if (value) object.insert(key, toJson(*value));
}

} // namespace QM::SupportContent::ContentJson
