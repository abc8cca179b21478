/*
 * Provides the process-wide simulated SDK object and the exported C entry point that hands it out.
 */
#include "Platform/ReaderSDK/SimulatedTriPOSMobileSDK.h"

#include <QtGlobal>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

SimulatedTriPOSMobileSDK& SimulatedTriPOSMobileSDK::shared() {
    static SimulatedTriPOSMobileSDK instance;
    return instance;
}

bool SimulatedTriPOSMobileSDK::isTransactionStatusApproved(VTPTransactionStatus status) const {
    // Approved, approved by merchant and partially approved count as approved; every other status,
    // such as declined, does not.
    return status == VTPTransactionStatus::approved || status == VTPTransactionStatus::approvedByMerchant ||
           status == VTPTransactionStatus::partiallyApproved;
}

} // namespace QM::Platform::ReaderSDK

// The exported name matches entryPointName. It returns the shared instance through the base
// interface, so repeated calls give the same pointer.
extern "C" Q_DECL_EXPORT QM::Platform::ReaderSDK::TriPOSMobileSDK* qmReaderSDK() {
    return &QM::Platform::ReaderSDK::SimulatedTriPOSMobileSDK::shared();
}
