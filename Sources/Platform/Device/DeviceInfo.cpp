/*
 * Answers questions about the device and host app, each first from an in-process override, then
 * from an environment variable, then from the platform. All threads share one override map guarded
 * by one mutex. Both live in function-local statics made on first use.
 */
#include "Platform/Device/DeviceInfo.h"

#include <map>
#include <mutex>

#include <sys/utsname.h>

#include <QCoreApplication>
#include <QStringDecoder>
#include <QSysInfo>

#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<DeviceInfo::Key, QString>& overrides() {
    static std::map<DeviceInfo::Key, QString> values;
    return values;
}

std::optional<QString> overridden(DeviceInfo::Key key, const char* environment) {
    {
        std::lock_guard lock(overrideMutex());
        auto it = overrides().find(key);
        // An override wins even over a set environment variable. The lock is released before the
        // environment is read.
        if (it != overrides().end()) return it->second;
    }
    const QByteArray value = qgetenv(environment);
    // An empty variable counts as unset.
    if (!value.isEmpty()) return QString::fromUtf8(value);
    return std::nullopt;
}

} // namespace

QString DeviceInfo::modelIdentifier() {
    if (auto value = overridden(Key::modelIdentifier, "QM_MODEL_IDENTIFIER")) return *value;
    // A simulator reports the model it simulates, not the computer it runs on.
    const QByteArray simulated = qgetenv("SIMULATOR_MODEL_IDENTIFIER");
    if (!simulated.isEmpty()) return QString::fromUtf8(simulated);
    struct utsname name {};
    // uname fills machine with the hardware name. A failed call, or bytes that are not valid
    // UTF-8, give a fixed message instead of an identifier.
    if (uname(&name) != 0) return QStringLiteral("Unable to parse identifier.");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString machine = decoder(QByteArray(name.machine));
    if (decoder.hasError()) return QStringLiteral("Unable to parse identifier.");
    return machine;
}

QString DeviceInfo::systemVersion() {
    if (auto value = overridden(Key::systemVersion, "QM_SYSTEM_VERSION")) return *value;
    return QSysInfo::productVersion();
}

QString DeviceInfo::hostBundleIdentifier() {
    if (auto value = overridden(Key::hostBundleIdentifier, "QM_HOST_BUNDLE_ID")) return *value;
    if (!QCoreApplication::instance()) return {};
    const QString domain = QCoreApplication::organizationDomain();
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) return {};
    // Domain "d" and name "n" give "d.n", and with no domain just "n". With no name, or before an
    // application object exists, the result is empty.
    return domain.isEmpty() ? name : domain + QLatin1Char('.') + name;
}

QString DeviceInfo::hostShortVersion() {
    if (auto value = overridden(Key::hostShortVersion, "QM_HOST_VERSION")) return *value;
    return QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
}

QString DeviceInfo::kitInfoString(const QString& key) {
    // QM_VERSION_STRING and QM_BUILD_STRING are macros fixed at build time; any other key gives an
    // empty string.
    if (key == QLatin1String("QMBundleShortVersionString")) return QStringLiteral(QM_VERSION_STRING);
    if (key == QLatin1String("QMBundleVersion")) return QStringLiteral(QM_BUILD_STRING);
    return {};
}

void DeviceInfo::setOverride(Key key, std::optional<QString> value) {
    std::lock_guard lock(overrideMutex());
    // Passing no value removes the override, so the environment variable or platform value applies
    // again.
    if (value) overrides()[key] = *value;
    else overrides().erase(key);
}

} // namespace QM::Platform
