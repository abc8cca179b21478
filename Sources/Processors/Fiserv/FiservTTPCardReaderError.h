#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "API/Processor/UnderlyingError.h"
#include "Platform/ContactlessReader/ContactlessReadError.h"
#include "Platform/ContactlessReader/ContactlessReaderError.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The error of the Tap to Pay reader wrapper and the processor card reader:
// the step that failed, the reason, and sometimes a detail.
struct FiservTTPCardReaderError {
    QString title;
    QString localizedDescription;
    std::optional<QString> failureReason;
    // The charge went out without a readable answer: the card may have been charged.
    bool isOutcomeUnknown = false;
    // The processor's id of the charge, when an answer that could not be believed carried one.
    std::optional<QString> transactionId = std::nullopt;

    // The text the generic error interface gives for this type, which has no
    // localized description of its own there.
    static QString genericDescription();
    QString description() const;
    friend bool operator==(const FiservTTPCardReaderError&, const FiservTTPCardReaderError&) = default;
};

inline constexpr const char* fiservTTPCardReaderErrorDomain = "QM.FiservTTPCardReaderError";

// What the Tap to Pay reader path raises: its own error, or the contactless
// reader's errors passed through unchanged.
using FiservTTPError = std::variant<FiservTTPCardReaderError, ContactlessReaderError, ContactlessReadError>;

QString description(const FiservTTPError& error);
QString localizedDescription(const FiservTTPError& error);
UnderlyingError underlyingError(const FiservTTPError& error);

} // namespace QM::Processors
