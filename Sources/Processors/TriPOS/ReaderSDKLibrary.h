#pragma once

#include <memory>

#include <QLibrary>
#include <QString>

#include "Processors/Namespace.h"

namespace QM::Platform::ReaderSDK {
class TriPOSMobileSDK;
} // namespace QM::Platform::ReaderSDK

namespace QM::Processors {

// The outside reader SDK, loaded at run time. The host app may ship without
// it; then `sdk()` is null and `unavailableReason()` says what was tried.
class ReaderSDKLibrary {
public:
    // An empty path means the "reader_sdk_library" setting, then the library
    // beside the application, in the kit's installed library folder and on the
    // system's search path.
    static std::shared_ptr<ReaderSDKLibrary> load(const QString& path = {});

    ReaderSDK::TriPOSMobileSDK* sdk() const { return sdk_; }
    const QString& unavailableReason() const { return unavailableReason_; }

private:
    ReaderSDKLibrary() = default;

    // Never unloaded: the SDK's thread and objects live in it until the process ends.
    std::unique_ptr<QLibrary> library_;
    ReaderSDK::TriPOSMobileSDK* sdk_ = nullptr;
    QString unavailableReason_;
};

} // namespace QM::Processors
