/*
 * Defines the five test cards the reader can be set to and looks them up by label. approve and
 * decline differ only in card number, since approval is left to the processor.
 */
#include "Platform/ContactlessReader/ContactlessTestCard.h"

#include "Platform/Namespace.h"

namespace QM::Platform {

// Well-known test numbers: no real account behind them.
ContactlessTestCard ContactlessTestCard::approve() {
    return {QStringLiteral("approve"), QStringLiteral("4111111111111111"), QStringLiteral("3012"), Behaviour::tap};
}

ContactlessTestCard ContactlessTestCard::decline() {
    return {QStringLiteral("decline"), QStringLiteral("4000000000000002"), QStringLiteral("3012"), Behaviour::tap};
}

ContactlessTestCard ContactlessTestCard::payerCancel() {
    return {QStringLiteral("cancel"), QStringLiteral("4111111111111111"), QStringLiteral("3012"), Behaviour::cancel};
}

ContactlessTestCard ContactlessTestCard::readFailure() {
    return {QStringLiteral("failure"), QStringLiteral("4111111111111111"), QStringLiteral("3012"),
            Behaviour::unreadable};
}

ContactlessTestCard ContactlessTestCard::timeOut() {
    // This card has no number or expiry, as a card that never taps is never packed into a result.
    return {QStringLiteral("timeout"), QString(), QString(), Behaviour::noTap};
}

std::optional<ContactlessTestCard> ContactlessTestCard::named(const QString& name) {
    // Labels are compared exactly, case included; an empty or unmatched name gives none.
    for (const auto& card : {approve(), decline(), payerCancel(), readFailure(), timeOut()}) {
        if (card.label == name) return card;
    }
    return std::nullopt;
}

} // namespace QM::Platform
