/*
 * Works out the build mode and what each mode points at. detect reads a provisioning profile, the
 * API host and service URL come from SettingsTable entries chosen by mode, and qHash folds a mode
 * into one int.
 */
#include <Quillmark/Mode.h>

#include <QCoreApplication>
#include <QFile>

#include "Core/Namespace.h"
#include "Core/SettingsTable.h"

namespace QM {

using namespace QM::Core;

Mode Mode::detect() {
    // A development or ad-hoc build ships a provisioning profile that lists devices.
    const QString defaultPath = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() +
                                                                   QStringLiteral("/embedded.mobileprovision")
                                                             : QString();
    const QString path = SettingsTable::provisioningProfile.value(defaultPath);
    QFile file(path);
    // A missing path or an unreadable file counts as a release build.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return release();
    const QByteArray bytes = file.readAll();
    // Any byte above 127 makes the file count as release, so only plain ASCII text is searched.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 127) return release();
    // A profile that lists devices selects staging, never development.
    return bytes.contains("ProvisionedDevices") ? prerelease(PrereleaseEnvironment::staging) : release();
}

QList<Mode> Mode::allCases() {
    return {prerelease(PrereleaseEnvironment::development), prerelease(PrereleaseEnvironment::staging), release()};
}

QString Mode::description() const {
    if (!prerelease_) return QStringLiteral("production");
    return environment_ == PrereleaseEnvironment::development ? QStringLiteral("development")
                                                              : QStringLiteral("staging");
}

QString Mode::apiGatewayHost() const {
    if (!prerelease_) return SettingsTable::apiHostRelease.value();
    if (environment_ == PrereleaseEnvironment::development) return SettingsTable::apiHostDevelopment.value();
    return SettingsTable::apiHostStaging.value();
}

QUrl Mode::tapToPayServiceURL() const {
    return SettingsTable::apiBaseUrl.value(isRelease(), [this] {
        return QUrl(QStringLiteral("https://") + apiGatewayHost() + QStringLiteral("/ttp/v3"));
    });
}

size_t qHash(const Mode& mode, size_t seed) {
    // Release hashes as 2, and a prerelease as its environment's enum value.
    return ::qHash(mode.isRelease() ? 2 : static_cast<int>(mode.prereleaseEnvironment()), seed);
}

} // namespace QM
