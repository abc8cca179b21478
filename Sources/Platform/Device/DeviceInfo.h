#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// What the kit knows of the device and the host app. Each value comes from the
// running process unless a host or test overrides it: in code (setOverride),
// or by the environment variables QM_MODEL_IDENTIFIER, QM_SYSTEM_VERSION,
// QM_HOST_BUNDLE_ID and QM_HOST_VERSION.
class DeviceInfo {
public:
    enum class Key { modelIdentifier, systemVersion, hostBundleIdentifier, hostShortVersion };

    // The hardware model identifier: family, major number, comma, minor number.
    static QString modelIdentifier();
    static QString systemVersion();
    // Empty when the host app has none.
    static QString hostBundleIdentifier();
    static QString hostShortVersion();
    // The kit's own bundle keys ("QMBundleShortVersionString", "QMBundleVersion").
    static QString kitInfoString(const QString& key);

    static void setOverride(Key key, std::optional<QString> value);
};

} // namespace QM::Platform
