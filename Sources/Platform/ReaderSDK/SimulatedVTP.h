/*
 * Declares the simulated VTP, which serves the app through VTP and tests through ReaderSimulator,
 * over one mutex-guarded state.
 */
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/CallbackThread.h"
#include "Platform/ReaderSDK/ReaderLogFile.h"
#include "Platform/ReaderSDK/ReaderSimulator.h"
#include "Platform/ReaderSDK/VTP.h"

namespace QM::Platform::ReaderSDK {

// The SDK's shared instance over a simulated reader device. Every callback
// comes from the SDK's own thread, after the script's delay.
class SimulatedVTP final : public VTP, public ReaderSimulator {
public:
    SimulatedVTP();
    ~SimulatedVTP() override;

    void addDelegate(std::shared_ptr<VTPDelegate> delegate) override;
    void removeDelegate(const VTPDelegate* delegate) override;
    bool initializeWithConfiguration(const VTPConfiguration& configuration, VTPError* error) override;
    void processSaleRequest(const VTPSaleRequest& request, SaleCompletion completion,
                            SaleErrorHandler errorHandler) override;
    bool deinitialize(VTPError* error) override;

    void setScript(const ReaderScript& script) override;
    ReaderScript script() const override;
    void simulateDisconnect() override;
    void simulateConnect() override;
    bool answerHeldSale() override;
    int initializeCount() const override;
    int deinitializeCount() const override;
    int delegateCount() const override;
    std::optional<VTPConfiguration> lastConfiguration() const override;
    std::optional<VTPSaleRequest> lastSaleRequest() const override;
    void reset() override;

private:
    // Returns a snapshot of delegates_ so they can be called outside the lock.
    std::vector<std::shared_ptr<VTPDelegate>> delegates() const;
    // times is 1 or 2: the number of deviceDidConnect calls each delegate gets.
    void connectDevice(int times);
    static VTPError makeError(int code, const QString& text);
    static VTPSaleResponse approvedResponse(bool withCard, bool withTransactionID);
    VTPSaleResponse declinedResponse(const ReaderScript& script) const;

    // Mutable so the const getters can lock it; it guards the members from script_ through
    // heldSale_.
    mutable std::mutex mutex_;
    ReaderScript script_;
    std::vector<std::shared_ptr<VTPDelegate>> delegates_;
    // Set by connectDevice; cleared by a disconnect, a successful deinitialize and reset; read
    // once per sale, when the sale is requested.
    bool connected_ = false;
    int initializeCount_ = 0;
    int deinitializeCount_ = 0;
    std::optional<VTPConfiguration> lastConfiguration_;
    std::optional<VTPSaleRequest> lastSaleRequest_;
    // The sale held by holdSale; empty when none is waiting.
    std::function<void()> heldSale_;
    // Has its own lock, so it is written without mutex_ held.
    ReaderLogFile log_;
    // Last member: its thread stops before the rest goes away.
    CallbackThread thread_;
};

} // namespace QM::Platform::ReaderSDK
