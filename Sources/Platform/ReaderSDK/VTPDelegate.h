#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/VTPError.h"

namespace QM::Platform::ReaderSDK {

// Device events of the SDK. Called on the SDK's own thread.
class VTPDelegate {
public:
    virtual ~VTPDelegate() = default;

    virtual void deviceDidConnect(const std::optional<QString>& description, const std::optional<QString>& model,
                                  const std::optional<QString>& serialNumber) = 0;
    virtual void deviceDidDisconnect() {}
    virtual void deviceDidError(const std::optional<VTPError>& error) = 0;
};

} // namespace QM::Platform::ReaderSDK
