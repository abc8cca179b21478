#pragma once

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "Architecture/Namespace.h"
#include "Architecture/Receipt/ReceiptState.h"
#include "Core/Loadable.h"

namespace QM::Architecture::TransactionDetails {

// Where the details are shown: the postsale sheet, or a payment opened from the list.
enum class Source { postsale, transactionDetails };

// One payment shown in full, with its receipt input and its cancel or refund.
struct State {
    Source source = Source::transactionDetails;
    Receipt::State receipt;
    Transaction transaction;
    Loadable<Transaction, APIError> transactionUpdate;

    State() = default;
    State(Source source, Transaction transaction);

    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Architecture::TransactionDetails
