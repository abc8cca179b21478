#pragma once

#include <QString>
#include <QUrl>

#include <Quillmark/Mode.h>

#include "Architecture/Namespace.h"
#include "Core/SettingsTable.h"

namespace QM::Architecture::ManualCardEntryHosts {

// A server of the manual card path, with its host for each mode.
struct Service {
    const UrlSetting& baseOverride; // replaces scheme and host, e.g. for a local server
    const TextSetting& release;
    const TextSetting& staging;
    const TextSetting& development;
};

inline constexpr Service payments{SettingsTable::cardRefBaseUrl, SettingsTable::paymentsHostRelease,
                                  SettingsTable::paymentsHostStaging, SettingsTable::paymentsHostDevelopment};
inline constexpr Service webApplication{SettingsTable::challengeBaseUrl, SettingsTable::webAppHostRelease,
                                        SettingsTable::webAppHostStaging, SettingsTable::webAppHostDevelopment};

// "https://" + the service's host for the mode + path. Card data and its challenge go over
// TLS in a release build: there the override is taken only when it is https.
QUrl url(const Service& service, const Mode& mode, const QString& path);

} // namespace QM::Architecture::ManualCardEntryHosts
