#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "Core/Setting.h"

using namespace QM::Core;

namespace QM::Test {

// Makes Mode::detect() find a provisioning profile that lists devices, as a
// development build carries. Only then may settings point the process-wide
// services (content, analytics) at the plain-http servers of the tests.
inline void detectPrereleaseBuild() {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("embedded.mobileprovision"));
    QFile profile(path);
    if (profile.open(QIODevice::WriteOnly)) profile.write("<key>ProvisionedDevices</key>");
    Setting::setOverride(QStringLiteral("provisioning_profile"), path);
}

} // namespace QM::Test
