#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "Core/Subject.h"
#include "SupportContent/Namespace.h"
#include "SupportContent/Package.h"

namespace QM::SupportContent {

// Owns the support package of the process: seeds the cached copy from the host app's
// copy, downloads "support.json" once, falls back to the cached copy, publishes the
// package and pre-loads the pictures the support screens show.
class Package::Manager : public std::enable_shared_from_this<Package::Manager> {
public:
    struct Configuration {
        QUrl packageURL;            // the remote copy
        QString cacheDirectory;     // holds the cached "support.json"; empty when the platform has none
        QString bundledPackagePath; // the host app's copy (a resource path works)
        QString urlCacheDirectory;  // the kit's URL cache
        HostApp host;
        std::chrono::milliseconds timeout = std::chrono::milliseconds(60'000);
        std::function<void(const QString&)> print; // `Log::print` unless replaced

        // From the settings SUPPORT_CONTENT_BASE_URL and SUPPORT_BUNDLED_PACKAGE and the
        // platform's cache location.
        static Configuration standard();
    };

    // The process-wide manager; its first access starts the download.
    static Manager& shared();
    // A manager of its own; the download starts at once. Used by the shared instance and tests.
    static std::shared_ptr<Manager> make(Configuration configuration);

    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Read on the main thread; none until a package has been read.
    const std::optional<Package>& package() const { return package_.value(); }
    // The current package at once, then every change.
    Subscription subscribe(std::function<void(const std::optional<Package>&)> callback);

    // What a flow's loading screen waits at least; 0 without a package.
    std::chrono::milliseconds minimumDuration(LoadingFlow flow) const;

    // True once the download and the picture pre-loading have ended.
    bool isFinished() const { return finished_; }
    QString cachedPackagePath() const;

private:
    explicit Manager(Configuration configuration);
    void start();
    void copyBundledPackageIfNeeded();
    QCoro::Task<> run();
    QCoro::Task<> fetch();
    QCoro::Task<> cacheAssets();

    Configuration configuration_;
    CurrentValueSubject<std::optional<Package>> package_{std::nullopt};
    std::atomic<bool> finished_{false};
};

} // namespace QM::SupportContent
