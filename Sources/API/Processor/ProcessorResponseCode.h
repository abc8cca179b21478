/*
 * Declares the two processors' response-code enums with their wire numbers, the free functions
 * that parse, number and describe them, and ProcessorResponseCode. ProcessorResponseCode holds one
 * code of either family together with the processor's optional message. Callers build a value
 * through the fiserv or express factory and read it back through the family pointers or the
 * family-neutral accessors.
 */
#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QtGlobal>

#include "API/Namespace.h"

namespace QM::API {

// Response codes of the Tap to Pay processor's REST service.
enum class FiservResponseCode : int {
    // Used as the fallback for absent, unparsable or unlisted codes; it is not a number the
    // processor sends.
    unknown = -1,
    approved = 0,
    pendingApproval = 2,
    referralCallForVoiceAuth = 3,
    referralCallBankIssuer = 4,
    referralCallAcquirer = 5,
    declined = 6,
    declinedDoNotHonor = 7,
    declinedInsufficientFunds = 8,
    declinedDuplicateTransaction = 9,
    declinedOverAmountFloorLimit = 10,
    declinedOverTransactionLimit = 11,
    declinedSecurityCodeFailure = 12,
    declinedHardDoNotTryAgain = 13,
    declinedViolationofLaw = 14,
    declinedNegativeData = 15,
    declinedPerCardholderRequest = 16,
    lostOrStolen = 17,
    suspectedFraud = 18,
    suspectedChipManipulation = 19,
    suspectedCounterfeitCard = 20,
    pinRequired = 21,
    excessivePINAttempts = 22,
    invalidPIN = 23,
    pinNotActive = 24,
    accountNotOnFile = 25,
    invalidCardOrAccountNumber = 26,
    invalidAccountType = 27,
    accountBlockedFrozenOrRestricted = 28,
    blockedOverseas = 29,
    closedAccount = 30,
    newCardOrAccountIssued = 31,
    expiredCardOrCardNotActivated = 32,
    expirationDateMismatch = 33,
    billPaymentOrRecurringNotSupported = 34,
    oneTimeStopBillPaymentRequested = 35,
    stopPaymentRequestedForAllBillPayments = 36,
    achNonParticipant = 37,
    outstandingAuthFundsOnHold = 38,
    tryAgainLater = 39,
    transactionNotAllowed = 40,
    serviceNotAllowed = 41,
    invalidDETOK = 42,
    approvedAuthorizationHonorWithIdentification = 43,
    approvedAuthorizationVIPApproval = 44,
    pickupCard = 45,
    declinedBadAuthoriationNumber = 46,
    // The numbering has gaps (47, 49 and 55 to 57 are not listed); those raw values parse to
    // `unknown`.
    cardholderAuthenticationRequired = 48,
    hostKeyError = 50,
    paymentInstrumentNotFound = 51,
    paymentInstrumentBlockedFrozenOrRestricted = 52,
    paymentInstrumentClosed = 53,
    paymentInstrumentLostOrStolen = 54,
    accountOnWarningBulletin = 58,
};

// Response codes of the processor's transaction platform, as the outside
// card-reader SDK reports them.
enum class ExpressResponseCode : int {
    unknown = -1,
    approved = 0,
    partialApproval = 5,
    dccRequested = 7,
    // Declared after dccRequested although it is numerically smaller. Lookups go by value, so the
    // order is harmless.
    approvedExceptCashback = 6,
    decline = 20,
    expiredCard = 21,
    duplicateApproved = 22,
    duplicate = 23,
    pickUpCard = 24,
    referralCallIssuer = 25,
    balanceNotAvailable = 30,
    notDefined = 90,
    invalidData = 101,
    invalidAccount = 102,
    invalidRequest = 103,
    authorizationFailed = 104,
    notAllowed = 105,
    outOfBalance = 120,
    communicationError = 1001,
    hostError = 1002,
    error = 1009,
};

// The case with this raw value, or none for a value outside the table.
std::optional<FiservResponseCode> fiservResponseCodeFromRawValue(qint64 rawValue);
std::optional<ExpressResponseCode> expressResponseCodeFromRawValue(qint64 rawValue);

// A code received as text: absent, empty, unparsable (anything but an optional
// sign and decimal digits) or outside the table gives `unknown`.
FiservResponseCode fiservResponseCodeFromText(const std::optional<QString>& text);
ExpressResponseCode expressResponseCodeFromText(const std::optional<QString>& text);

// The enum's own number, so `unknown` gives -1 and `approved` gives 0.
inline int rawValue(FiservResponseCode code) { return static_cast<int>(code); }
inline int rawValue(ExpressResponseCode code) { return static_cast<int>(code); }

QString description(FiservResponseCode code);
QString description(ExpressResponseCode code);

// The merchant-facing wording of a code.
QString userFacingDescription(FiservResponseCode code);
QString userFacingDescription(ExpressResponseCode code);

// A processor's response code with its message, absent when the answer had none.
class ProcessorResponseCode {
public:
    struct Fiserv {
        // A default-built value holds `unknown` with no message.
        FiservResponseCode code = FiservResponseCode::unknown;
        std::optional<QString> message;
        friend bool operator==(const Fiserv&, const Fiserv&) = default;
    };
    struct Express {
        ExpressResponseCode code = ExpressResponseCode::unknown;
        std::optional<QString> message;
        friend bool operator==(const Express&, const Express&) = default;
    };

    // The default value is the first family's `unknown` with no message.
    ProcessorResponseCode() : value_(Fiserv{}) {}
    static ProcessorResponseCode fiserv(FiservResponseCode code, std::optional<QString> message = std::nullopt) {
        return ProcessorResponseCode(Fiserv{code, std::move(message)});
    }
    static ProcessorResponseCode express(ExpressResponseCode code, std::optional<QString> message = std::nullopt) {
        return ProcessorResponseCode(Express{code, std::move(message)});
    }

    bool isFiserv() const { return std::holds_alternative<Fiserv>(value_); }
    bool isExpress() const { return std::holds_alternative<Express>(value_); }
    // Null when the value holds the other family. The pointer refers to this object's storage.
    const Fiserv* fiservCode() const { return std::get_if<Fiserv>(&value_); }
    const Express* expressCode() const { return std::get_if<Express>(&value_); }

    int rawValue() const;
    const std::optional<QString>& message() const;
    QString userFacingDescription() const;
    // "fiserv(Declined, Optional(\"Do not honor\"))" style, for action descriptions.
    QString description() const;

    // Values from different families are never equal. Within a family, both the code and the
    // message must match, so the same code with "A" and with no message compares unequal.
    friend bool operator==(const ProcessorResponseCode&, const ProcessorResponseCode&) = default;

private:
    // Private, so a value can be made only through the default constructor or the two factories.
    explicit ProcessorResponseCode(std::variant<Fiserv, Express> value) : value_(std::move(value)) {}
    std::variant<Fiserv, Express> value_;
};

} // namespace QM::API
