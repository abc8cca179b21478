#pragma once

#include <optional>

#include <QUuid>

#include "Architecture/Namespace.h"
#include "Architecture/TapToPay/TransactionSetup.h"

namespace QM::Architecture::TapToPay {

// The charge last started, so that its postsale card speaks of it alone and never of an older
// kept sale: the road it took and, once the processor approved it, its sale.
struct ChargeAttempt {
    TransactionType type = TransactionType::tapToPay;
    std::optional<QUuid> approvedSale;
    friend bool operator==(const ChargeAttempt&, const ChargeAttempt&) = default;
};

} // namespace QM::Architecture::TapToPay
