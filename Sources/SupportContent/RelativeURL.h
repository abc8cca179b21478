#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "Core/Json.h"
#include "SupportContent/Namespace.h"
#include <Quillmark/Result.h>

namespace QM {
class Mode;
} // namespace QM

namespace QM::SupportContent {

// A URL in the content, written relative to the content server's base.
struct RelativeURL {
    QUrl value;

    // The content server's base (path "/ttp/"); the setting SUPPORT_CONTENT_BASE_URL, read
    // once per host mode (an https URL only in release mode). The mode is the one the host
    // configured; until a host has given one, the mode the process detects.
    static QUrl baseURL();
    // The mode the host configured the kit with, given at each entry before the support
    // package is read.
    static void useHostMode(const Mode& mode);
    // Whether content at `url` may be fetched: in release mode only over https, as the base URL
    // itself, so an address in the package cannot take the content around that rule.
    static bool mayFetch(const QUrl& url);

    // Resolves `text` against the base; an absolute URL stays as it is.
    static Result<RelativeURL, QString> resolve(const QString& text, const QUrl& base = baseURL());

    static Result<RelativeURL, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonValue toJson() const { return value.toString(QUrl::FullyEncoded); }

    friend bool operator==(const RelativeURL&, const RelativeURL&) = default;
};

} // namespace QM::SupportContent
