#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace QM {

// Selects every host name and processor environment the kit talks to.
class Mode {
public:
    enum class PrereleaseEnvironment { development, staging };

    static Mode release() { return Mode(false, PrereleaseEnvironment::staging); }
    static Mode prerelease(PrereleaseEnvironment environment) { return Mode(true, environment); }
    // Staging when the host app carries a provisioning profile listing devices, else release.
    static Mode detect();
    static QList<Mode> allCases();

    bool isRelease() const { return !prerelease_; }
    bool isPrerelease() const { return prerelease_; }
    // Meaningful for prerelease modes only.
    PrereleaseEnvironment prereleaseEnvironment() const { return environment_; }

    QString description() const;
    // "https://" + the mode's API gateway host + "/ttp/v3"; the setting
    // "api_base_url" (QM_API_BASE_URL) replaces it whole, in release mode only
    // when it is an https URL.
    QUrl tapToPayServiceURL() const;
    QString apiGatewayHost() const;

    friend bool operator==(const Mode& a, const Mode& b) {
        return a.prerelease_ == b.prerelease_ && (!a.prerelease_ || a.environment_ == b.environment_);
    }

private:
    Mode(bool prerelease, PrereleaseEnvironment environment) : prerelease_(prerelease), environment_(environment) {}
    bool prerelease_;
    PrereleaseEnvironment environment_;
};

size_t qHash(const Mode& mode, size_t seed = 0);

} // namespace QM
