#pragma once

#include <QSettings>
#include <QString>

#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Setting.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"

// What the entry tests that start or make a flow on the canned backend share: the kit's settings
// for a test (its own settings folder, a phone that takes Tap to Pay, the reader stand-in, no
// support host) and the canned configuration. Each such test defines QM_READER_SDK_PATH.
namespace QM::EntryTest {

// A new device's settings in `folder`: its first flow starts on the start screen.
inline void setUpKit(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    Platform::DeviceInfo::setOverride(Platform::DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
    Platform::DeviceInfo::setOverride(Platform::DeviceInfo::Key::systemVersion, QStringLiteral("17.4"));
    Core::Setting::setOverride(QStringLiteral("reader_sdk_library"), QStringLiteral(QM_READER_SDK_PATH));
    Core::Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                               QStringLiteral("https://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    Core::Defaults::standard().setPreviouslyLaunched(false);
}

// A prerelease host on the canned answers.
inline Configuration cannedConfiguration() {
    Configuration configuration;
    configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
    configuration.responseProvider = ResponseProvider::stubs(Stubs::successes());
    return configuration;
}

} // namespace QM::EntryTest
