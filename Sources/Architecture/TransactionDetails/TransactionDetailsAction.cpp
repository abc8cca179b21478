/*
 * Turns a details action into short text, one lowercase name per case. Cases with a payload pass
 * through Describe::withPayload, and a receipt action wraps the receipt module's own description
 * in receipt(...).
 */
#include "Architecture/TransactionDetails/TransactionDetailsAction.h"

#include "Architecture/Describe.h"
#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::TransactionDetails {

QString description(const Action& action) {
    using namespace Actions;
    // std::visit with one lambda per case, so a case added to Action without a lambda here fails
    // to compile.
    return std::visit(
        overloaded{
            [](const ReceiveTransactionUpdate& a) {
                return Describe::withPayload("receiveTransactionUpdate", a.result);
            },
            [](const Receipt& a) {
                return QStringLiteral("receipt(") + ::QM::Architecture::Receipt::description(a.action) +
                       QLatin1Char(')');
            },
            [](const UpdateTransaction& a) { return Describe::withPayload("updateTransaction", a.transaction); },
            [](const CancelTransaction&) { return QStringLiteral("cancelTransaction"); },
            [](const Done&) { return QStringLiteral("done"); },
            [](const OnDisappear&) { return QStringLiteral("onDisappear"); },
            [](const RefundTransaction&) { return QStringLiteral("refundTransaction"); },
            [](const ResetTransactionToIdle&) { return QStringLiteral("resetTransactionToIdle"); },
        },
        action);
}

} // namespace QM::Architecture::TransactionDetails
