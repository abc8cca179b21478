/*
 * Text forms of a charge's setup, for descriptions: the transaction type's case name, and the
 * setup's amounts with "nil" for a missing tip or tax.
 */
#include "Architecture/TapToPay/TransactionSetup.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::TapToPay {

namespace {

QString optionalText(const std::optional<Decimal>& value) { return value ? value->toString() : QStringLiteral("nil"); }

} // namespace

QString description(TransactionType type) {
    return type == TransactionType::tapToPay ? QStringLiteral("tapToPay") : QStringLiteral("manualCardEntry");
}

QString TransactionSetup::description() const {
    return QStringLiteral("TransactionSetup(amount: %1, tipAmount: %2, salesTaxAmount: %3)")
        .arg(amount.toString(), optionalText(tipAmount), optionalText(salesTaxAmount));
}

} // namespace QM::Architecture::TapToPay
