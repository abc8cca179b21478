/*
 * Gives the text form of each receipt action, including the payload where the action carries one.
 */
#include "Architecture/Receipt/ReceiptAction.h"

#include "Architecture/Describe.h"
#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::Receipt {

QString description(const Action& action) {
    using namespace Actions;
    // Payload cases go through Describe::withPayload with their case name, for example
    // sendReceiptRequest with the transaction id. Payload-free cases print just their name.
    return std::visit(
        overloaded{
            [](const ReceiptInput& a) { return Describe::withPayload("receiptInput", a.input); },
            [](const SendReceiptRequest& a) { return Describe::withPayload("sendReceiptRequest", a.transactionID); },
            [](const ReceiveReceiptResponse& a) { return Describe::withPayload("receiveReceiptResponse", a.result); },
            [](const HideReceiptInput&) { return QStringLiteral("hideReceiptInput"); },
            [](const MakeReceiptInputIdle&) { return QStringLiteral("makeReceiptInputIdle"); },
        },
        action);
}

} // namespace QM::Architecture::Receipt
