#pragma once

#include <optional>

#include <QString>

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

// The data of one simulated card read.
struct PaymentCardReadResult {
    QString id;
    std::optional<QString> generalCardData;
    std::optional<QString> paymentCardData;

    friend bool operator==(const PaymentCardReadResult&, const PaymentCardReadResult&) = default;
};

} // namespace QM::ProximityReader
