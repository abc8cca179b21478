#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/VTPConfiguration.h"
#include "Platform/ReaderSDK/VTPDelegate.h"
#include "Platform/ReaderSDK/VTPError.h"
#include "Platform/ReaderSDK/VTPSaleRequest.h"
#include "Platform/ReaderSDK/VTPSaleResponse.h"

namespace QM::Platform::ReaderSDK {

// The SDK's shared instance. Handlers and delegates are called on the SDK's own thread.
class VTP {
public:
    using SaleCompletion = std::function<void(const std::optional<VTPSaleResponse>&)>;
    using SaleErrorHandler = std::function<void(const std::optional<VTPError>&)>;

    virtual ~VTP() = default;

    // The SDK keeps a registered delegate alive until it is removed. A delegate it is calling as it
    // is removed stays held until the call is over, so the SDK's thread may let go of it last; so may
    // it of a sale's handlers.
    virtual void addDelegate(std::shared_ptr<VTPDelegate> delegate) = 0;
    virtual void removeDelegate(const VTPDelegate* delegate) = 0;

    // On true, exactly one device callback (connected or error) follows later.
    virtual bool initializeWithConfiguration(const VTPConfiguration& configuration, VTPError* error) = 0;
    // Exactly one of the two handlers is called, once.
    virtual void processSaleRequest(const VTPSaleRequest& request, SaleCompletion completion,
                                    SaleErrorHandler errorHandler) = 0;
    virtual bool deinitialize(VTPError* error) = 0;
};

} // namespace QM::Platform::ReaderSDK
