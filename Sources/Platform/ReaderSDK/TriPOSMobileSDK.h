#pragma once

#include "Platform/Namespace.h"
#include "Platform/ReaderSDK/ReaderSimulator.h"
#include "Platform/ReaderSDK/VTP.h"
#include "Platform/ReaderSDK/VTPSaleResponse.h"

namespace QM::Platform::ReaderSDK {

// The entry object of the reader SDK library, reached through the exported
// function below once the library is loaded.
class TriPOSMobileSDK {
public:
    virtual ~TriPOSMobileSDK() = default;

    virtual VTP* sharedVtp() = 0;
    // VTPTransactionStatusUtility of the SDK.
    virtual bool isTransactionStatusApproved(VTPTransactionStatus status) const = 0;
    virtual ReaderSimulator* simulator() = 0;
};

// Name of the exported entry function: extern "C" TriPOSMobileSDK* qmReaderSDK();
inline constexpr const char* entryPointName = "qmReaderSDK";
using EntryPoint = TriPOSMobileSDK* (*)();

} // namespace QM::Platform::ReaderSDK
