/*
 * Builds a payment's details from where they are shown and the payment. The receipt input starts
 * empty, visible and idle, with several receipts allowed only for the list source.
 */
#include "Architecture/TransactionDetails/TransactionDetailsState.h"

#include "Architecture/Namespace.h"

namespace QM::Architecture::TransactionDetails {

State::State(Source source, Transaction transaction) : source(source), transaction(std::move(transaction)) {
    // Uses this->transaction, since the parameter of that name has been moved from.
    receipt.transactionID = this->transaction.uuid;
    receipt.hasSentTransactionReceipt = !this->transaction.receiptsSent.isEmpty();
    receipt.input = EmailOrPhoneInput::empty();
    receipt.inputVisibility = Receipt::InputVisibility::visible(Receipt::InputVisibility::VisibleState::idle);
    receipt.canSendMultipleReceipts = source == Source::transactionDetails;
}

} // namespace QM::Architecture::TransactionDetails
