#include "Platform/ReaderSDK/SimulatedTriPOSMobileSDK.h"

#include <QtGlobal>

namespace QM::ReaderSDK {

SimulatedTriPOSMobileSDK& SimulatedTriPOSMobileSDK::shared() {
    static SimulatedTriPOSMobileSDK instance;
    return instance;
}

bool SimulatedTriPOSMobileSDK::isTransactionStatusApproved(VTPTransactionStatus status) const {
    return status == VTPTransactionStatus::approved || status == VTPTransactionStatus::approvedByMerchant ||
           status == VTPTransactionStatus::partiallyApproved;
}

} // namespace QM::ReaderSDK

extern "C" Q_DECL_EXPORT QM::ReaderSDK::TriPOSMobileSDK* qmReaderSDK() {
    return &QM::ReaderSDK::SimulatedTriPOSMobileSDK::shared();
}
