#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

// An error of the simulated card reader; the payload of a failed preparation.
class PaymentCardReaderError {
public:
    enum class Case {
        deviceBanned,
        invalidReaderToken,
        prepareFailed,
        accountAlreadyLinked,
        accountLinkingCancelled,
        accountLinkingFailed,
        accountLinkingRequiresiCloudSignIn,
        accountNotLinked,
        backgroundRequestNotAllowed,
        emptyReaderToken,
        invalidMerchant,
        merchantBlocked,
        modelNotSupported,
        networkAuthenticationError,
        networkError,
        notAllowed,
        notReady,
        osVersionNotSupported,
        passcodeDisabled,
        prepareExpired,
        readerBusy,
        readerMemoryFull,
        serviceConnectionError,
        tokenExpired,
        unsupported,
    };

    // A case without payload; deviceBanned, invalidReaderToken and prepareFailed start without one.
    PaymentCardReaderError(Case kind) : kind_(kind) {} // NOLINT: implicit, like an enum case

    static PaymentCardReaderError deviceBanned(std::optional<QDateTime> until);
    static PaymentCardReaderError invalidReaderToken(std::optional<QString> text);
    static PaymentCardReaderError prepareFailed(std::optional<QString> text);

    Case kind() const { return kind_; }
    const std::optional<QDateTime>& date() const { return date_; }
    const std::optional<QString>& text() const { return text_; }

    // The case name, with its value in parentheses for the three cases that carry one.
    QString description() const;
    static QString caseName(Case kind);

    friend bool operator==(const PaymentCardReaderError&, const PaymentCardReaderError&) = default;

private:
    Case kind_;
    std::optional<QDateTime> date_;
    std::optional<QString> text_;
};

} // namespace QM::ProximityReader
