#include <Quillmark/Mode.h>

#include <QCoreApplication>
#include <QFile>

#include "Core/Setting.h"

namespace QM {

Mode Mode::detect() {
    // A development or ad-hoc build ships a provisioning profile that lists devices.
    const QString defaultPath = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/embedded.mobileprovision")
        : QString();
    const QString path = Setting::string(QStringLiteral("provisioning_profile"), defaultPath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return release();
    const QByteArray bytes = file.readAll();
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 127) return release();
    return bytes.contains("ProvisionedDevices") ? prerelease(PrereleaseEnvironment::staging) : release();
}

QList<Mode> Mode::allCases() {
    return {prerelease(PrereleaseEnvironment::development), prerelease(PrereleaseEnvironment::staging), release()};
}

QString Mode::description() const {
    if (!prerelease_) return QStringLiteral("production");
    return environment_ == PrereleaseEnvironment::development ? QStringLiteral("development") : QStringLiteral("staging");
}

QString Mode::apiGatewayHost() const {
    if (!prerelease_) return Setting::string(QStringLiteral("api_host_release"), QStringLiteral("api.quillmark.co"));
    if (environment_ == PrereleaseEnvironment::development)
        return Setting::string(QStringLiteral("api_host_development"), QStringLiteral("api-dev.quillmark.co"));
    return Setting::string(QStringLiteral("api_host_staging"), QStringLiteral("api-staging.quillmark.co"));
}

QUrl Mode::tapToPayServiceURL() const {
    return Setting::url(
        QStringLiteral("api_base_url"),
        [this] { return QUrl(QStringLiteral("https://") + apiGatewayHost() + QStringLiteral("/ttp/v3")); }, isRelease());
}

size_t qHash(const Mode& mode, size_t seed) {
    return ::qHash(mode.isRelease() ? 2 : static_cast<int>(mode.prereleaseEnvironment()), seed);
}

} // namespace QM
