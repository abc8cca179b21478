#pragma once

#include <optional>

#include <QString>

#include "Core/Secret.h"
#include "Processors/Fiserv/FiservTTPEnvironment.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The processor configuration of the Tap to Pay path. The secret key signs
// requests and is never sent, shown or logged: its text form is redacted.
struct FiservTTPConfig {
    Secret secretKey;
    QString apiKey;
    FiservTTPEnvironment environment = FiservTTPEnvironment::Sandbox;
    QString currencyCode;
    QString merchantId;
    std::optional<QString> appleTtpMerchantId;
    QString merchantName;
    QString merchantCategoryCode;
    QString terminalId;
    QString terminalProfileId;

    QString description() const;
    friend bool operator==(const FiservTTPConfig&, const FiservTTPConfig&) = default;
};

} // namespace QM::Processors
