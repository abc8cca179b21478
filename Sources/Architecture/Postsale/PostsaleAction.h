/*
 * Declares the postsale screen's actions: one carrying a transaction-details action, and one
 * asking to retry the transaction.
 */
#pragma once

#include <variant>

#include <QString>

#include "Architecture/Namespace.h"
#include "Architecture/TransactionDetails/TransactionDetailsAction.h"

namespace QM::Architecture::Postsale {

namespace Actions {
// Wraps an action of the transaction-details part unchanged. Two of these are equal exactly when
// their inner actions are.
struct TransactionDetails {
    ::QM::Architecture::TransactionDetails::Action action;
    friend bool operator==(const TransactionDetails&, const TransactionDetails&) = default;
};
struct RetryTransaction {
    friend bool operator==(const RetryTransaction&, const RetryTransaction&) = default;
};
} // namespace Actions

using Action = std::variant<Actions::TransactionDetails, Actions::RetryTransaction>;

QString description(const Action& action);

} // namespace QM::Architecture::Postsale
