#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "Processors/Namespace.h"

namespace QM::Processors {

// The merchant at the processor; shared by the token request and the charge.
struct FiservTTPMerchantDetails {
    QString merchantId;
    QString terminalId;

    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPMerchantDetails&, const FiservTTPMerchantDetails&) = default;
};

struct FiservTTPDynamicDescriptors {
    QString mcc;
    QString merchantName;

    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPDynamicDescriptors&, const FiservTTPDynamicDescriptors&) = default;
};

// Asks the processor for a Tap to Pay access token.
struct FiservTTPTokenRequest {
    QString terminalProfileId;
    QString channel;
    qint64 accessTokenTimeToLive = 0;
    FiservTTPDynamicDescriptors dynamicDescriptors;
    FiservTTPMerchantDetails merchantDetails;
    std::optional<QString> appleTtpMerchantId;

    QJsonObject toJson() const;
    friend bool operator==(const FiservTTPTokenRequest&, const FiservTTPTokenRequest&) = default;
};

} // namespace QM::Processors
