#include "Architecture/ManualCardEntry/ManualCardEntryHosts.h"

#include "Core/Setting.h"

namespace QM::ManualCardEntryHosts {

QUrl url(const Service& service, const Mode& mode, const QString& path) {
    const auto host = [&service](const char* suffix, const char* fallback) {
        return Setting::string(QString::fromLatin1(service.name) + QStringLiteral("_host_") + QString::fromLatin1(suffix),
                               QString::fromLatin1(fallback));
    };
    QString name;
    if (mode.isRelease()) {
        name = host("release", service.release);
    } else if (mode.prereleaseEnvironment() == Mode::PrereleaseEnvironment::development) {
        name = host("development", service.development);
    } else {
        name = host("staging", service.staging);
    }
    QUrl out = Setting::url(QString::fromLatin1(service.baseOverride), QUrl(QStringLiteral("https://") + name), mode.isRelease());
    out.setPath(path);
    return out;
}

} // namespace QM::ManualCardEntryHosts
