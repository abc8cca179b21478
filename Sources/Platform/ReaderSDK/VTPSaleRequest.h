#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

// One sale handed to the SDK. Amounts are exact decimal texts ("12.50").
struct VTPSaleRequest {
    int cardholderPresentCode = 0;
    QString clerkNumber;
    std::optional<QString> convenienceFeeAmount;
    QString laneNumber;
    QString referenceNumber;
    std::optional<QString> salesTaxAmount;
    QString shiftID;
    QString ticketNumber;
    std::optional<QString> tipAmount;
    QString transactionAmount;

    friend bool operator==(const VTPSaleRequest&, const VTPSaleRequest&) = default;
};

} // namespace QM::Platform::ReaderSDK
