/*
 * Gives the text form of postsale actions.
 */
#include "Architecture/Postsale/PostsaleAction.h"

#include "Architecture/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::Architecture::Postsale {

QString description(const Action& action) {
    return std::visit(overloaded{
                          [](const Actions::TransactionDetails& a) {
                              // A transaction-details action wraps the inner action's own
                              // description in transactionDetails(...). Retry has no payload and
                              // prints only its name.
                              return QStringLiteral("transactionDetails(") + TransactionDetails::description(a.action) +
                                     QLatin1Char(')');
                          },
                          [](const Actions::RetryTransaction&) { return QStringLiteral("retryTransaction"); },
                      },
                      action);
}

} // namespace QM::Architecture::Postsale
