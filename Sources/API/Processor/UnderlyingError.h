#pragma once

#include <optional>

#include <QString>

#include "API/Namespace.h"

namespace QM::API {

// An error raised on the way to a processor outcome, kept as it was raised.
// `domain` and `code` name its kind so that callers can recognise one (a
// cancelled card read, say); `localizedDescription` is what people read.
struct UnderlyingError {
    QString domain;
    int code = 0;
    QString localizedDescription;
    std::optional<QString> failureReason;

    // The card reader's read errors come in this domain, a cancelled read with this code:
    // the reader layer makes them so, and the layers above tell a cancel from a failure.
    static constexpr const char* readErrorDomain = "QM.ContactlessReadError";
    static constexpr int readCancelledCode = 1;

    bool isKind(const QString& otherDomain, int otherCode) const { return domain == otherDomain && code == otherCode; }
    bool isCancelledRead() const { return isKind(QString::fromLatin1(readErrorDomain), readCancelledCode); }

    // In any domain: the request went out, but no readable answer came, so whether it was carried
    // out is not known.
    static constexpr int outcomeUnknownCode = -1001;
    bool isOutcomeUnknown() const { return code == outcomeUnknownCode; }
    friend bool operator==(const UnderlyingError&, const UnderlyingError&) = default;
};

} // namespace QM::API
