#pragma once

#include <optional>

#include <QString>

#include "Architecture/Namespace.h"
#include "Core/Decimal.h"

namespace QM::Architecture::TapToPay {

// How the next charge is taken.
enum class TransactionType { tapToPay, manualCardEntry };

QString description(TransactionType type);

// What a charge starts with: the total, and the tip and tax it contains.
struct TransactionSetup {
    Decimal amount;
    std::optional<Decimal> tipAmount;
    std::optional<Decimal> salesTaxAmount;

    QString description() const;
    friend bool operator==(const TransactionSetup&, const TransactionSetup&) = default;
};

} // namespace QM::Architecture::TapToPay
