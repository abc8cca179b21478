#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "Core/Json.h"
#include "Core/Result.h"

namespace QM::Support {

// A URL in the content, written relative to the content server's base.
struct RelativeURL {
    QUrl value;

    // The content server's base (path "/ttp/"); the setting SUPPORT_CONTENT_BASE_URL, read
    // once (an https URL only, when the process detects a release build).
    static const QUrl& baseURL();

    // Resolves `text` against the base; an absolute URL stays as it is.
    static Result<RelativeURL, QString> resolve(const QString& text, const QUrl& base = baseURL());

    static Result<RelativeURL, DecodingError> fromJson(const QJsonValue& json, const QString& path);
    QJsonValue toJson() const { return value.toString(QUrl::FullyEncoded); }

    friend bool operator==(const RelativeURL&, const RelativeURL&) = default;
};

} // namespace QM::Support
