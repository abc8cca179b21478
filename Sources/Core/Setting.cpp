#include "Core/Setting.h"

#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QSettings>

#include "Core/Log.h"
#include "Core/Namespace.h"

namespace QM::Core {

namespace {
std::mutex& overridesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<QString, QString>& overrides() {
    static std::map<QString, QString> values;
    return values;
}
// The host's settings, opened once per thread: opening them looks for four files on disk,
// and a request reads a few settings. Values the host sets later through its own QSettings
// are seen at once, since both share the file's cache; a renamed application gets its own.
QSettings& hostSettings() {
    thread_local std::unique_ptr<QSettings> settings;
    if (!settings || settings->organizationName() != QCoreApplication::organizationName() ||
        settings->applicationName() != QCoreApplication::applicationName())
        settings = std::make_unique<QSettings>();
    return *settings;
}

} // namespace

QString Setting::environmentName(const QString& key) {
    QString name = key.toUpper();
    for (QChar& c : name)
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    return QStringLiteral("QM_") + name;
}

std::optional<QString> Setting::lookup(const QString& key) {
    {
        std::lock_guard lock(overridesMutex());
        auto it = overrides().find(key);
        if (it != overrides().end()) return it->second;
    }
    const QByteArray env = qgetenv(environmentName(key).toLatin1().constData());
    if (!env.isEmpty()) return QString::fromUtf8(env);
    if (QCoreApplication::instance()) {
        const QVariant value = hostSettings().value(QStringLiteral("Quillmark/") + key);
        if (value.isValid() && !value.toString().isEmpty()) return value.toString();
    }
    return std::nullopt;
}

QString Setting::string(const QString& key, const QString& defaultValue) { return lookup(key).value_or(defaultValue); }

QUrl Setting::url(const QString& key, const QUrl& builtIn, bool httpsOnly) {
    return url(
        key, [&builtIn] { return builtIn; }, httpsOnly);
}

QUrl Setting::url(const QString& key, const std::function<QUrl()>& builtIn, bool httpsOnly) {
    const auto value = lookup(key);
    if (!value) return builtIn();
    const QUrl url(*value);
    if (httpsOnly && (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())) {
        // The value itself stays out of the log: it came from outside the kit.
        Log::shared().log(QStringLiteral("*** Setting %1 (%2) refused: in release mode only an https URL may replace "
                                         "the built-in one, which is used instead")
                              .arg(key, environmentName(key)),
                          Log::Severity::error);
        return builtIn();
    }
    return url;
}

int Setting::integer(const QString& key, int defaultValue) {
    bool ok = false;
    const int value = string(key).toInt(&ok);
    return ok ? value : defaultValue;
}

void Setting::setOverride(const QString& key, std::optional<QString> value) {
    std::lock_guard lock(overridesMutex());
    if (value) overrides()[key] = *value;
    else overrides().erase(key);
}

} // namespace QM::Core
