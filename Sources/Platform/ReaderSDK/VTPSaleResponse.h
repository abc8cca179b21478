#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

enum class VTPTransactionStatus { unknown, approved, approvedByMerchant, partiallyApproved, declined, failed };

// The SDK's answer to a sale; any field may be missing.
struct VTPSaleResponse {
    struct Card {
        std::optional<QString> maskedAccountNumber;
        friend bool operator==(const Card&, const Card&) = default;
    };
    struct Host {
        std::optional<QString> transactionID;
        std::optional<QString> expressResponseCode;
        std::optional<QString> expressResponseMessage;
        friend bool operator==(const Host&, const Host&) = default;
    };

    std::optional<Card> card;
    VTPTransactionStatus transactionStatus = VTPTransactionStatus::unknown;
    std::optional<Host> host;

    // The SDK's full text form; it names the card, so the kit never logs it.
    QString description;

    friend bool operator==(const VTPSaleResponse&, const VTPSaleResponse&) = default;
};

} // namespace QM::Platform::ReaderSDK
