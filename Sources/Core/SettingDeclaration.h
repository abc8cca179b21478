#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "Core/Namespace.h"

namespace QM::Core {

// One deployment value a host may set, as the settings table declares it. A host sets it
// under the environment variable QM_<KEY> or its QSettings key "Quillmark/<key>"; a value
// under the former spelling of the key is still read when the key itself is not set.
struct SettingDeclaration {
    enum class Type { text, integer, url };

    const char* key;
    Type type;
    const char* defaultText; // the built-in value; empty when worked out at run time (see about)
    int defaultNumber;       // the built-in value of an integer
    bool httpsInRelease;     // a URL that a release build takes only when it is https
    bool secret;             // the built-in value is not shown
    const char* about;
    const char* formerKey; // nullptr when the key was never spelled otherwise

    QString environmentName() const;
    QString defaultValue() const;
    // The key a value is set under: the key, else the former key when only that is set.
    QString presentKey() const;
};

struct TextSetting {
    SettingDeclaration declaration;

    QString value() const;
    // For a default worked out at run time.
    QString value(const QString& builtIn) const;
};

struct IntegerSetting {
    SettingDeclaration declaration;

    int value() const;
};

struct UrlSetting {
    SettingDeclaration declaration;

    // With release set, a declared https-only URL that is not https is refused with a log line
    // and the built-in one is used.
    QUrl value(bool release) const;
    QUrl value(bool release, const std::function<QUrl()>& builtIn) const;
};

constexpr TextSetting textSetting(const char* key, const char* defaultText, const char* about,
                                  const char* formerKey = nullptr) {
    return {{key, SettingDeclaration::Type::text, defaultText, 0, false, false, about, formerKey}};
}

constexpr TextSetting secretSetting(const char* key, const char* defaultText, const char* about,
                                    const char* formerKey = nullptr) {
    return {{key, SettingDeclaration::Type::text, defaultText, 0, false, true, about, formerKey}};
}

constexpr IntegerSetting integerSetting(const char* key, int defaultNumber, const char* about,
                                        const char* formerKey = nullptr) {
    return {{key, SettingDeclaration::Type::integer, "", defaultNumber, false, false, about, formerKey}};
}

constexpr UrlSetting urlSetting(const char* key, const char* defaultText, bool httpsInRelease, const char* about,
                                const char* formerKey = nullptr) {
    return {{key, SettingDeclaration::Type::url, defaultText, 0, httpsInRelease, false, about, formerKey}};
}

} // namespace QM::Core
