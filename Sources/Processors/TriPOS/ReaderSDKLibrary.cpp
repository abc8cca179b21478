/*
 * Loads the external reader SDK at run time. candidatePaths builds an ordered list of library
 * paths, and load tries each one until a library both loads and exposes an entry point that
 * returns an SDK object. The first success keeps the library and the SDK pointer. If none
 * succeeds, the collected error texts become the unavailable reason and the SDK pointer stays
 * null.
 */
#include "Processors/TriPOS/ReaderSDKLibrary.h"

#include <QCoreApplication>
#include <QStringList>

#include "Core/SettingsTable.h"
#include "Platform/ReaderSDK/TriPOSMobileSDK.h"
#include "Processors/Namespace.h"

// The folder the kit's libraries were installed to, defined by the source that
// find_package(Quillmark) adds to a host; absent in the kit's own build tree.
extern "C" const char* qmInstalledLibraryDirectory() __attribute__((weak));

namespace QM::Processors {

namespace {

const QString baseName = QStringLiteral("QMReaderSDK");

QStringList candidatePaths(const QString& path) {
    // An explicit path, or else a configured setting, is tried on its own, with no fallback to the
    // default locations.
    if (!path.isEmpty()) return {path};
    const QString configured = SettingsTable::readerSdkLibrary.value();
    if (!configured.isEmpty()) return {configured};
    QStringList paths;
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        paths << appDir + QLatin1Char('/') + baseName << appDir + QStringLiteral("/../lib/") + baseName;
    }
    // The weak symbol is null unless the host defines it, so the installed folder is tried only in
    // such a host.
    if (qmInstalledLibraryDirectory)
        paths << QString::fromUtf8(qmInstalledLibraryDirectory()) + QLatin1Char('/') + baseName;
    // The bare name comes last, so QLibrary searches the system's library path.
    paths << baseName;
    return paths;
}

} // namespace

std::shared_ptr<ReaderSDKLibrary> ReaderSDKLibrary::load(const QString& path) {
    std::shared_ptr<ReaderSDKLibrary> result(new ReaderSDKLibrary());
    QStringList failures;
    for (const QString& candidate : candidatePaths(path)) {
        auto library = std::make_unique<QLibrary>(candidate);
        // A failed load only adds its error text; the next candidate is still tried.
        if (!library->load()) {
            failures << library->errorString();
            continue;
        }
        const auto entry = reinterpret_cast<ReaderSDK::EntryPoint>(library->resolve(ReaderSDK::entryPointName));
        ReaderSDK::TriPOSMobileSDK* sdk = entry ? entry() : nullptr;
        if (!sdk) {
            failures << QStringLiteral("%1 has no reader SDK entry point").arg(library->fileName());
            continue;
        }
        result->library_ = std::move(library);
        result->sdk_ = sdk;
        return result;
    }
    // For example, two failed candidates give "error one; error two".
    result->unavailableReason_ = failures.join(QStringLiteral("; "));
    return result;
}

} // namespace QM::Processors
