#pragma once

#include <optional>

#include <QString>

#include "Platform/Namespace.h"

namespace QM::Platform {

// A card that the stand-in reader "reads". Approval or decline is the
// processor's decision; the reader only decides whether a card arrives.
struct ContactlessTestCard {
    enum class Behaviour {
        tap,        // the payer taps a readable card
        cancel,     // the payer cancels the read
        unreadable, // the read completes without the payment data
        noTap,      // nothing is presented until the read times out
    };

    QString label;
    QString pan;
    QString expiry; // YYMM
    Behaviour behaviour = Behaviour::tap;

    static ContactlessTestCard approve();
    static ContactlessTestCard decline();
    static ContactlessTestCard payerCancel();
    static ContactlessTestCard readFailure();
    static ContactlessTestCard timeOut();

    // "approve", "decline", "cancel", "failure" or "timeout".
    static std::optional<ContactlessTestCard> named(const QString& name);
};

} // namespace QM::Platform
