/*
 * Holds one payment's receipt input: the typed destination and the form the input shows in.
 */
#pragma once

#include <QUuid>

#include "Architecture/Namespace.h"
#include "Architecture/Receipt/EmailOrPhoneInput.h"

namespace QM::Architecture::Receipt {

// Whether the receipt input shows, and in which form.
struct InputVisibility {
    enum class VisibleState { idle, loading, success, failure };

    bool hidden = false;
    VisibleState visibleState = VisibleState::idle; // when not hidden

    static InputVisibility visible(VisibleState state) { return {false, state}; }
    static InputVisibility hiddenInput() { return {true, VisibleState::idle}; }

    friend bool operator==(const InputVisibility& a, const InputVisibility& b) {
        // Two hidden values are equal whatever visibleState holds. Visible ones must also match in
        // form, so visible(idle) differs from visible(loading).
        return a.hidden == b.hidden && (a.hidden || a.visibleState == b.visibleState);
    }
};

// The receipt input of one payment.
struct State {
    QUuid transactionID;
    bool hasSentTransactionReceipt = false;
    EmailOrPhoneInput input;
    // Starts visible and idle, the only form in which the reducer accepts a send.
    InputVisibility inputVisibility = InputVisibility::visible(InputVisibility::VisibleState::idle);
    bool canSendMultipleReceipts = false;

    friend bool operator==(const State&, const State&) = default;
};

} // namespace QM::Architecture::Receipt
