#pragma once

#include <optional>

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/ReaderScript.h"
#include "Platform/ReaderSDK/VTPConfiguration.h"
#include "Platform/ReaderSDK/VTPSaleRequest.h"

namespace QM::Platform::ReaderSDK {

// Control of the simulated reader device behind the SDK, for tests and demonstrations.
class ReaderSimulator {
public:
    virtual ~ReaderSimulator() = default;

    virtual void setScript(const ReaderScript& script) = 0;
    virtual ReaderScript script() const = 0;

    // Device events outside any request, as when the reader is unplugged or comes back.
    virtual void simulateDisconnect() = 0;
    virtual void simulateConnect() = 0;
    // Gives the answer of the sale held by the script's holdSale now; false when none is held.
    virtual bool answerHeldSale() = 0;

    virtual int initializeCount() const = 0;
    virtual int deinitializeCount() const = 0;
    virtual int delegateCount() const = 0;
    virtual std::optional<VTPConfiguration> lastConfiguration() const = 0;
    virtual std::optional<VTPSaleRequest> lastSaleRequest() const = 0;
    // Forgets counts and requests and restores the default script.
    virtual void reset() = 0;
};

} // namespace QM::Platform::ReaderSDK
