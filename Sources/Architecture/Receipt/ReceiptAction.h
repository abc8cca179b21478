/*
 * Declares the messages the receipt reducer handles: the typed input, the send request and its
 * backend answer, and the two follow-ups that hide the input or return it to idle.
 */
#pragma once

#include <variant>

#include <QString>
#include <QUuid>

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "Architecture/Namespace.h"
#include "Architecture/Receipt/EmailOrPhoneInput.h"
#include <Quillmark/Result.h>

namespace QM::Architecture::Receipt {

namespace Actions {
struct ReceiptInput {
    EmailOrPhoneInput input;
    friend bool operator==(const ReceiptInput&, const ReceiptInput&) = default;
};
// Asks to send this transaction's receipt to the contact held in the state's input.
struct SendReceiptRequest {
    QUuid transactionID;
    friend bool operator==(const SendReceiptRequest&, const SendReceiptRequest&) = default;
};
// The backend's answer to the receipt request: the transaction on success, or an API error.
struct ReceiveReceiptResponse {
    Result<Transaction, APIError> result;
    friend bool operator==(const ReceiveReceiptResponse&, const ReceiveReceiptResponse&) = default;
};
struct HideReceiptInput {
    friend bool operator==(const HideReceiptInput&, const HideReceiptInput&) = default;
};
struct MakeReceiptInputIdle {
    friend bool operator==(const MakeReceiptInputIdle&, const MakeReceiptInputIdle&) = default;
};
} // namespace Actions

using Action = std::variant<Actions::ReceiptInput, Actions::SendReceiptRequest, Actions::ReceiveReceiptResponse,
                            Actions::HideReceiptInput, Actions::MakeReceiptInputIdle>;

QString description(const Action& action);

} // namespace QM::Architecture::Receipt
