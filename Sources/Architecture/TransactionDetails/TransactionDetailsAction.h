/*
 * The events of one payment's details, one struct per case, gathered in the Action variant. Each
 * struct only defaults its equality, so whole actions compare with ==.
 */
#pragma once

#include <variant>

#include <QString>

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "Architecture/Namespace.h"
#include "Architecture/Receipt/ReceiptAction.h"
#include <Quillmark/Result.h>

namespace QM::Architecture::TransactionDetails {

namespace Actions {
// The backend's answer to a cancel or refund. A failure resets the update to idle after 2000 ms,
// and a success shows the returned payment after 1000 ms.
struct ReceiveTransactionUpdate {
    Result<Transaction, APIError> result;
    friend bool operator==(const ReceiveTransactionUpdate&, const ReceiveTransactionUpdate&) = default;
};
// Handled by the receipt reducer pulled into the details; the details reducer itself only reads
// successful receipt responses.
struct Receipt {
    ::QM::Architecture::Receipt::Action action;
    friend bool operator==(const Receipt&, const Receipt&) = default;
};
// Replaces the shown payment.
struct UpdateTransaction {
    Transaction transaction;
    friend bool operator==(const UpdateTransaction&, const UpdateTransaction&) = default;
};
// Ignored while a cancel or refund is still loading.
struct CancelTransaction {
    friend bool operator==(const CancelTransaction&, const CancelTransaction&) = default;
};
// Left to the surrounding flow: the postsale sheet resets the payment state on it.
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
// The tap-to-pay flow clears its selected payment on this.
struct OnDisappear {
    friend bool operator==(const OnDisappear&, const OnDisappear&) = default;
};
struct RefundTransaction {
    friend bool operator==(const RefundTransaction&, const RefundTransaction&) = default;
};
// Returns the update state to idle, clearing a finished result.
struct ResetTransactionToIdle {
    friend bool operator==(const ResetTransactionToIdle&, const ResetTransactionToIdle&) = default;
};
} // namespace Actions

using Action = std::variant<Actions::ReceiveTransactionUpdate, Actions::Receipt, Actions::UpdateTransaction,
                            Actions::CancelTransaction, Actions::Done, Actions::OnDisappear, Actions::RefundTransaction,
                            Actions::ResetTransactionToIdle>;

// One lowercase name per case, with the payload where there is one.
QString description(const Action& action);

} // namespace QM::Architecture::TransactionDetails
