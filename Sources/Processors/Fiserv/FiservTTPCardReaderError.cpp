/*
 * Turns the Tap to Pay error variant into three forms for the layers above: a debug description, a
 * user-facing text, and an UnderlyingError of domain, code, text and reason. Each function visits
 * the variant with one lambda per alternative, so a new alternative in FiservTTPError fails to
 * compile here until every visit gains a case.
 */
#include "Processors/Fiserv/FiservTTPCardReaderError.h"

#include <string_view>

#include "Core/Overloaded.h"
#include "Core/Log.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

using QM::Platform::localizedDescription;

// Fixed text that ignores every field of any instance.
QString FiservTTPCardReaderError::genericDescription() {
    return QStringLiteral("The operation couldn’t be completed. (QM.FiservTTPCardReaderError error 1.)");
}

// Each string goes through Log::outside first; an absent failureReason prints as nil and a present
// one as Optional(...), so a reason-less error ends in "failureReason: nil)".
QString FiservTTPCardReaderError::description() const {
    return QStringLiteral("FiservTTPCardReaderError(title: %1, localizedDescription: %2, failureReason: %3)")
        .arg(Log::outside(title), Log::outside(localizedDescription),
             failureReason ? QStringLiteral("Optional(%1)").arg(Log::outside(*failureReason)) : QStringLiteral("nil"));
}

// Enum alternatives print as their type name, a dot, and caseName of the value.
QString description(const FiservTTPError& error) {
    return std::visit(
        overloaded{
            [](const FiservTTPCardReaderError& e) { return e.description(); },
            [](ContactlessReaderError e) { return QStringLiteral("ContactlessReaderError.") + caseName(e); },
            [](ContactlessReadError e) { return QStringLiteral("ContactlessReadError.") + caseName(e); },
        },
        error);
}

// The using-declaration at the top of the namespace is what lets the qualified
// QM::Processors::localizedDescription calls reach the platform's overloads for the two reader
// enums.
QString localizedDescription(const FiservTTPError& error) {
    return std::visit(overloaded{
                          [](const FiservTTPCardReaderError& e) { return e.localizedDescription; },
                          [](ContactlessReaderError e) { return QM::Processors::localizedDescription(e); },
                          [](ContactlessReadError e) { return QM::Processors::localizedDescription(e); },
                      },
                      error);
}

// The layers above know a read error by the domain and code that UnderlyingError names.
static_assert(std::string_view(contactlessReadErrorDomain) == UnderlyingError::readErrorDomain);
// Moving readCancelled within ContactlessReadError breaks the build here instead of silently
// changing the code that callers match on.
static_assert(static_cast<int>(ContactlessReadError::readCancelled) == UnderlyingError::readCancelledCode);

UnderlyingError underlyingError(const FiservTTPError& error) {
    return std::visit(
        overloaded{
            [](const FiservTTPCardReaderError& e) {
                // The code is outcomeUnknownCode when the charge may have gone through, otherwise
                // 1; title and transactionId are not part of the result.
                return UnderlyingError{QString::fromLatin1(fiservTTPCardReaderErrorDomain),
                                       e.isOutcomeUnknown ? UnderlyingError::outcomeUnknownCode : 1,
                                       e.localizedDescription, e.failureReason};
            },
            [](ContactlessReaderError e) {
                // For the reader enums the code is the enum's integer value and the failure reason
                // is always empty.
                return UnderlyingError{QString::fromLatin1(contactlessReaderErrorDomain), static_cast<int>(e),
                                       QM::Processors::localizedDescription(e), std::nullopt};
            },
            [](ContactlessReadError e) {
                return UnderlyingError{QString::fromLatin1(contactlessReadErrorDomain), static_cast<int>(e),
                                       QM::Processors::localizedDescription(e), std::nullopt};
            },
        },
        error);
}

} // namespace QM::Processors
