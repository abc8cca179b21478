#pragma once

#include <QString>

#include "Architecture/Receipt/ReceiptState.h"
#include "Screens/Namespace.h"
#include "Screens/Transactions/TransactionSummaryViewStore.h"

namespace QM::Screens {

// The receipt input's store: the receipt part of one payment's details, scoped from the summary's store.
struct ReceiptInputViewStore {
    using ViewState = Receipt::State;
    using ViewAction = Receipt::Action;
    using Store = ViewStoreOf<ViewState, ViewAction>;

    static std::shared_ptr<Store> scope(const std::shared_ptr<TransactionSummaryViewStore::Store>& details) {
        return details->template scope<Receipt::State, Receipt::Action, Screens::ViewEnvironment>(
            &TransactionDetails::State::receipt,
            [](const Receipt::Action& action) -> TransactionDetails::Action {
                return TransactionDetails::Actions::Receipt{action};
            },
            details->environment());
    }

    // What the receipt input shows for the receipt feature's state.
    struct Appearance {
        bool hidden = false; // "Done" in place of the input
        QString sendTitle;
        QString sendSymbol; // empty: none
        bool symbolFirst = false;
        bool isSending = false; // a turning mark beside the title
        bool sendEnabled = false;
        bool isFailure = false;
        bool fieldEnabled = false;
        bool showsSkip = false;
        bool skipEnabled = false;
        QString validationMessage; // empty: none
        friend bool operator==(const Appearance&, const Appearance&) = default;
    };
    // How the input looks for the receipt state, where it is and whether a refused contact was sent.
    static Appearance appearance(const Receipt::State& state, TransactionSummaryViewStore::Configuration configuration,
                                 bool showValidation);
};

inline ReceiptInputViewStore::Appearance
ReceiptInputViewStore::appearance(const Receipt::State& state, TransactionSummaryViewStore::Configuration configuration,
                                  bool showValidation) {
    using Visible = Receipt::InputVisibility::VisibleState;
    Appearance v;
    v.hidden = state.inputVisibility.hidden;
    const Visible s = state.inputVisibility.visibleState;
    const bool idle = !v.hidden && s == Visible::idle;
    switch (s) {
    case Visible::loading:
        v.sendTitle = QStringLiteral("Sending\u2026");
        v.isSending = !v.hidden;
        break;
    case Visible::success:
        v.sendTitle = QStringLiteral("Receipt Sent");
        v.sendSymbol = QStringLiteral("checkmark");
        break;
    case Visible::failure:
        v.sendTitle = QStringLiteral("Failed to Send Receipt");
        v.sendSymbol = QStringLiteral("xmark");
        break;
    case Visible::idle:
        if (state.hasSentTransactionReceipt) {
            v.sendTitle = QStringLiteral("Send Another Receipt");
        } else if (!state.input.contactInfo) {
            v.sendTitle = QStringLiteral("Send a Receipt");
        } else if (state.input.contactInfo->isEmail()) {
            v.sendTitle = QStringLiteral("Send an E-mail Receipt");
            v.sendSymbol = QStringLiteral("envelope.fill");
            v.symbolFirst = true;
        } else {
            v.sendTitle = QStringLiteral("Send a Text Receipt");
            v.sendSymbol = QStringLiteral("text.bubble.fill");
            v.symbolFirst = true;
        }
        break;
    }
    // Sending only from the idle form: a tap while a send runs or its failure shows would
    // mail the payer twice. After a success the contact is cleared, so a tap there sends
    // nothing and the button keeps its enabled look.
    v.sendEnabled = (idle && state.input.isValid) || (!v.hidden && s == Visible::success);
    v.isFailure = s == Visible::failure;
    v.fieldEnabled = idle;
    v.showsSkip = configuration == TransactionSummaryViewStore::Configuration::success;
    v.skipEnabled = idle;
    if (showValidation && !state.input.isValid)
        v.validationMessage = QStringLiteral("Enter a valid email address or phone number");
    return v;
}

} // namespace QM::Screens
