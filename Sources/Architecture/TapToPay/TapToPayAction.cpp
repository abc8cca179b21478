/*
 * Gives each action its text form for the log. description dispatches on the variant's case to
 * Describe::action. The cases with hand-written structs format their payloads here, showing only a
 * read result's id and a fixed placeholder for card references and challenge tokens.
 */
#include "Architecture/TapToPay/TapToPayAction.h"

#include "Architecture/Describe.h"
#include "Architecture/Namespace.h"

namespace QM::Architecture::TapToPay {

QString description(const Action& action) {
    return std::visit([](const auto& a) { return Describe::action(a); }, action);
}

namespace Actions {

QString ResetPaymentState::payloadDescription() const {
    return QStringLiteral("navigateBackToPresale: %1, resetAmount: %2")
        .arg(Describe::value(navigateBackToPresale), Describe::value(resetAmount));
}

QString TapToPayComplete::payloadDescription() const {
    return QStringLiteral("ReadResult(id: \"") + result.id() + QStringLiteral("\")");
}

QString Postsale::payloadDescription() const { return ::QM::Architecture::Postsale::description(action); }

QString TransactionDetails::payloadDescription() const {
    return ::QM::Architecture::TransactionDetails::description(action);
}

QString SetCardRef::payloadDescription() const { return QStringLiteral("<redacted>"); }

QString ManualCardChallengeFinished::payloadDescription() const {
    // An absent token prints as "nil" and a present one as a placeholder, so the log tells the two
    // apart without showing the credential.
    return token ? QStringLiteral("<redacted>") : QStringLiteral("nil");
}

} // namespace Actions

} // namespace QM::Architecture::TapToPay
