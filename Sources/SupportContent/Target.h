#pragma once

#include <optional>

#include <QString>

#include "Core/Json.h"
#include <Quillmark/Result.h>
#include "SupportContent/Namespace.h"
#include "SupportContent/SemanticVersion.h"

namespace QM::SupportContent {

// The running host app, as the targeting rule sees it.
struct HostApp {
    QString bundleID;
    QString shortVersion; // "CFBundleShortVersionString"; "0" when unknown

    // Read from the device information of the process.
    static HostApp current();
};

// A one-line rule naming the host apps (and versions) an element of the content is meant for.
struct Target {
    enum class Mode { include, exclude };

    Mode mode = Mode::include;
    std::optional<QString> bundleID;
    std::optional<SemanticVersion> version;

    // Reads the text form; fails with "Invalid format for Target" or "Invalid mode character".
    static Result<Target, QString> fromString(const QString& text);
    QString toString() const;

    static Result<Target, DecodingError> fromJson(Json::Value json, const Json::Path& path);
    QJsonValue toJson() const { return toString(); }

    friend bool operator==(const Target&, const Target&) = default;

    // True when an element carrying `target` is meant for `host`; no target always matches.
    static bool matches(const std::optional<Target>& target, const HostApp& host);
    static bool matchesHostApp(const std::optional<Target>& target) { return matches(target, HostApp::current()); }
};

} // namespace QM::SupportContent
