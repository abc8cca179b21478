/*
 * Reads the kit's version and build strings from its info and builds the user agent from them and
 * the device.
 */
#include <Quillmark/QM.h>

#include "Core/Namespace.h"
#include "Platform/Device/DeviceInfo.h"

namespace QM {

using namespace QM::Core;

QString version() { return DeviceInfo::kitInfoString(QStringLiteral("QMBundleShortVersionString")); }

QString build() { return DeviceInfo::kitInfoString(QStringLiteral("QMBundleVersion")); }

QString userAgent() {
    const QString head = QStringLiteral("QuillmarkSDK/") + version() + QStringLiteral(" iOS/") +
                         DeviceInfo::systemVersion() + QStringLiteral(" (") + DeviceInfo::modelIdentifier();
    const QString hostId = DeviceInfo::hostBundleIdentifier();
    const QString hostVersion = DeviceInfo::hostShortVersion();
    // The host part is added only when both its identifier and its version are known:
    // "QuillmarkSDK/v iOS/s (m; id/hv)" rather than "QuillmarkSDK/v iOS/s (m)".
    if (!hostId.isEmpty() && !hostVersion.isEmpty())
        return head + QStringLiteral("; ") + hostId + QLatin1Char('/') + hostVersion + QLatin1Char(')');
    return head + QLatin1Char(')');
}

} // namespace QM
