#pragma once

#include <QString>
#include <QUrl>

#include <Quillmark/Mode.h>

namespace QM::ManualCardEntryHosts {

// A server of the manual card path, with its host for each mode.
struct Service {
    const char* name;          // settings "<name>_host_release", "_staging", "_development"
    const char* baseOverride;  // setting that replaces scheme and host, e.g. for a local server
    const char* release;
    const char* staging;
    const char* development;
};

inline constexpr Service payments{"payments", "card_ref_base_url", "payments.quillmark.co", "payments-staging.quillmark.co",
                                  "payments-dev.quillmark.co"};
inline constexpr Service webApplication{"web_app", "challenge_base_url", "app.quillmark.co", "app-staging.quillmark.co",
                                        "app-dev.quillmark.co"};

// "https://" + the service's host for the mode + path. Card data and its challenge go over
// TLS in a release build: there the override is taken only when it is https.
QUrl url(const Service& service, const Mode& mode, const QString& path);

} // namespace QM::ManualCardEntryHosts
