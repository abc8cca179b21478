/*
 * Builds a service URL for the mode: release uses the release host, a development prerelease uses
 * the development host, and every other prerelease uses staging.
 */
#include "Architecture/ManualCardEntry/ManualCardEntryHosts.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::ManualCardEntryHosts {

QUrl url(const Service& service, const Mode& mode, const QString& path) {
    QString name;
    if (mode.isRelease()) {
        name = service.release.value();
    } else if (mode.prereleaseEnvironment() == Mode::PrereleaseEnvironment::development) {
        name = service.development.value();
    } else {
        name = service.staging.value();
    }
    QUrl out =
        service.baseOverride.value(mode.isRelease(), [&name] { return QUrl(QStringLiteral("https://") + name); });
    out.setPath(path);
    return out;
}

} // namespace QM::Architecture::ManualCardEntryHosts
