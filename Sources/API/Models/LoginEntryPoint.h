/*
 * Maps each login entry point to the text the backend is sent for it. Only the switch decides that
 * text, so renaming an enumerator leaves the wire value unchanged.
 */
#pragma once

#include <QString>

#include "API/Namespace.h"

namespace QM::API {

// Which product surface asks for a login; sent as its raw value.
enum class LoginEntryPoint { tapToPay, invoicing, paymentLink, fullQuillmark, checkoutPages, standalone };

inline QString rawValue(LoginEntryPoint entryPoint) {
    switch (entryPoint) {
    case LoginEntryPoint::tapToPay: return QStringLiteral("Tap to Pay");
    case LoginEntryPoint::invoicing: return QStringLiteral("Invoicing");
    case LoginEntryPoint::paymentLink: return QStringLiteral("Payment Link");
    case LoginEntryPoint::fullQuillmark: return QStringLiteral("Full Quillmark");
    case LoginEntryPoint::checkoutPages: return QStringLiteral("Checkout Pages");
    case LoginEntryPoint::standalone: return QStringLiteral("standalone");
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer;
    // that value is sent as the empty text.
    return {};
}

} // namespace QM::API
