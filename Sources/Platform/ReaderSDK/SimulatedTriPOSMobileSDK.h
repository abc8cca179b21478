/*
 * Declares the simulated SDK entry object, which owns one SimulatedVTP and hands it out both as
 * the app-facing VTP and as the test-facing ReaderSimulator, so both act on the same state.
 */
#pragma once

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/SimulatedVTP.h"
#include "Platform/ReaderSDK/TriPOSMobileSDK.h"

namespace QM::Platform::ReaderSDK {

class SimulatedTriPOSMobileSDK final : public TriPOSMobileSDK {
public:
    static SimulatedTriPOSMobileSDK& shared();

    VTP* sharedVtp() override { return &vtp_; }
    bool isTransactionStatusApproved(VTPTransactionStatus status) const override;
    ReaderSimulator* simulator() override { return &vtp_; }

private:
    SimulatedVTP vtp_;
};

} // namespace QM::Platform::ReaderSDK
