/*
 * Maps the two processors' numeric response codes to and from their enum cases, and gives each
 * code a log wording and a user-facing wording. Each code family has one static table of code and
 * description pairs, and a linear scan of that table answers both directions. Text received over
 * the wire first goes through parseWireInteger and then the raw-value lookup, so anything unusable
 * ends as `unknown`. ProcessorResponseCode wraps one code of either family with its optional
 * message, and dispatches each accessor on which alternative it holds.
 */
#include "API/Processor/ProcessorResponseCode.h"

#include <QHash>
#include <QRegularExpression>

#include "API/Namespace.h"
#include "Core/Log.h"

namespace QM::API {

namespace {

// One row of the first table: a case and the log wording that describe() returns for it.
struct FiservEntry {
    FiservResponseCode code;
    const char* description;
};

// Row order matters only for the first row: describe() falls back to table[0], so the `unknown`
// row must stay first. Lookups match by value, not by position, so the other rows can be in any
// order.
const FiservEntry fiservTable[] = {
    {FiservResponseCode::unknown, "Unknown FiservResponseCode"},
    {FiservResponseCode::approved, "Approved"},
    {FiservResponseCode::pendingApproval, "Pending Approval"},
    {FiservResponseCode::referralCallForVoiceAuth, "Referral: Call For Voice Auth"},
    {FiservResponseCode::referralCallBankIssuer, "Referral: Call Bank/Issuer"},
    {FiservResponseCode::referralCallAcquirer, "Referral: Call Acquirer"},
    {FiservResponseCode::declined, "Declined"},
    {FiservResponseCode::declinedDoNotHonor, "Declined: Do Not Honor"},
    {FiservResponseCode::declinedInsufficientFunds, "Declined: Insufficient Funds"},
    {FiservResponseCode::declinedDuplicateTransaction, "Declined: Duplicate Transaction"},
    {FiservResponseCode::declinedOverAmountFloorLimit, "Declined: Over Amount/Floor Limit"},
    {FiservResponseCode::declinedOverTransactionLimit, "Declined: Over Transaction Limit"},
    {FiservResponseCode::declinedSecurityCodeFailure, "Declined: Security Code Failure"},
    {FiservResponseCode::declinedHardDoNotTryAgain, "Declined: Hard - Do Not Try Again"},
    {FiservResponseCode::declinedViolationofLaw, "Declined: Violation of Law"},
    {FiservResponseCode::declinedNegativeData, "Declined: Negative Data"},
    {FiservResponseCode::declinedPerCardholderRequest, "Declined: Per Cardholder Request"},
    {FiservResponseCode::lostOrStolen, "Lost or Stolen"},
    {FiservResponseCode::suspectedFraud, "Suspected Fraud"},
    {FiservResponseCode::suspectedChipManipulation, "Suspected Chip Manipulation"},
    {FiservResponseCode::suspectedCounterfeitCard, "Suspected Counterfeit Card"},
    {FiservResponseCode::pinRequired, "PIN Required"},
    {FiservResponseCode::excessivePINAttempts, "Excessive PIN Attempts"},
    {FiservResponseCode::invalidPIN, "Invalid PIN"},
    {FiservResponseCode::pinNotActive, "PIN Not Active"},
    {FiservResponseCode::accountNotOnFile, "Account Not On File"},
    {FiservResponseCode::invalidCardOrAccountNumber, "Invalid Card or Account Number"},
    {FiservResponseCode::invalidAccountType, "Invalid Account Type"},
    {FiservResponseCode::accountBlockedFrozenOrRestricted, "Account Blocked, Frozen or Restricted"},
    {FiservResponseCode::blockedOverseas, "Blocked Overseas"},
    {FiservResponseCode::closedAccount, "Closed Account"},
    {FiservResponseCode::newCardOrAccountIssued, "New Card/Account Issued"},
    {FiservResponseCode::expiredCardOrCardNotActivated, "Expired Card or Card Not Activated"},
    {FiservResponseCode::expirationDateMismatch, "Expiration Date Mismatch"},
    {FiservResponseCode::billPaymentOrRecurringNotSupported, "Bill Payment or Recurring Not Supported"},
    {FiservResponseCode::oneTimeStopBillPaymentRequested, "One Time Stop Bill Payment Requested"},
    {FiservResponseCode::stopPaymentRequestedForAllBillPayments, "Stop Payment Requested for All Bill Payments"},
    {FiservResponseCode::achNonParticipant, "ACH Non-Participant"},
    {FiservResponseCode::outstandingAuthFundsOnHold, "Outstanding Auth: Funds on Hold"},
    {FiservResponseCode::tryAgainLater, "Retry: Try Again Later"},
    {FiservResponseCode::transactionNotAllowed, "Transaction Not Allowed"},
    {FiservResponseCode::serviceNotAllowed, "Service Not Allowed"},
    {FiservResponseCode::invalidDETOK, "Invalid DETOK"},
    {FiservResponseCode::approvedAuthorizationHonorWithIdentification,
     "Approved Authorization, Honor with Identification"},
    {FiservResponseCode::approvedAuthorizationVIPApproval, "Approved Authorization, VIP Approval"},
    {FiservResponseCode::pickupCard, "Pick up card"},
    {FiservResponseCode::declinedBadAuthoriationNumber, "Declined: Bad Authorization Number"},
    {FiservResponseCode::cardholderAuthenticationRequired, "Cardholder Authentication Required"},
    {FiservResponseCode::hostKeyError, "Host Key Error"},
    {FiservResponseCode::paymentInstrumentNotFound, "Payment instrument Not Found"},
    {FiservResponseCode::paymentInstrumentBlockedFrozenOrRestricted,
     "Payment instrument Blocked, Frozen or Restricted"},
    {FiservResponseCode::paymentInstrumentClosed, "Payment instrument Closed"},
    {FiservResponseCode::paymentInstrumentLostOrStolen, "Payment instrument Lost or Stolen"},
    {FiservResponseCode::accountOnWarningBulletin, "Account on Warning Bulletin"},
};

struct ExpressEntry {
    ExpressResponseCode code;
    const char* description;
};

// As with the first table, `unknown` must be row 0 because describe() falls back to it. The rows
// follow the enum's declaration order, which is not numeric order (7 comes before 6).
const ExpressEntry expressTable[] = {
    {ExpressResponseCode::unknown, "Unknown ExpressResponseCode"},
    {ExpressResponseCode::approved, "Approved"},
    {ExpressResponseCode::partialApproval, "Partially approved"},
    {ExpressResponseCode::dccRequested, "DCC Requested"},
    {ExpressResponseCode::approvedExceptCashback, "Purchase amount approved, cashback amount declined"},
    {ExpressResponseCode::decline, "Declined"},
    {ExpressResponseCode::expiredCard, "Expired card"},
    {ExpressResponseCode::duplicateApproved, "Duplicate approved"},
    {ExpressResponseCode::duplicate, "Duplicate"},
    {ExpressResponseCode::pickUpCard, "Pick up card"},
    {ExpressResponseCode::referralCallIssuer, "Referral, call issuer"},
    {ExpressResponseCode::balanceNotAvailable, "Balance is not available"},
    {ExpressResponseCode::notDefined, "Not defined"},
    {ExpressResponseCode::invalidData, "Invalid data"},
    {ExpressResponseCode::invalidAccount, "Invalid account"},
    {ExpressResponseCode::invalidRequest, "Invalid request"},
    {ExpressResponseCode::authorizationFailed, "Authorization failed"},
    {ExpressResponseCode::notAllowed, "Not allowed"},
    {ExpressResponseCode::outOfBalance, "Out of balance"},
    {ExpressResponseCode::communicationError, "Communication error"},
    {ExpressResponseCode::hostError, "Host error"},
    {ExpressResponseCode::error, "Error"},
};

// Both families share this scan: the return type is the table's enum, deduced from the `code`
// member of its rows.
template <class Entry, std::size_t N>
auto fromRaw(const Entry (&table)[N], qint64 raw) -> std::optional<decltype(table[0].code)> {
    for (const auto& entry : table) {
        // The comparison is done in 64 bits, so a raw value such as 4294967296 cannot wrap onto a
        // small case like 0; it matches nothing.
        if (static_cast<qint64>(entry.code) == raw) return entry.code;
    }
    // Gaps in the numbering give no case: for example, raw 47 in the first table finds no row and
    // returns nullopt. Raw -1 does match the `unknown` row, so it returns `unknown` as a present
    // value.
    return std::nullopt;
}

// Returns the wording of the first row whose case equals `code`.
template <class Entry, std::size_t N>
QString describe(const Entry (&table)[N], decltype(table[0].code) code) {
    for (const auto& entry : table) {
        if (entry.code == code) return QString::fromLatin1(entry.description);
    }
    // A code outside the table (one cast from an unlisted number) gets row 0's "Unknown ..."
    // wording.
    return QString::fromLatin1(table[0].description);
}

// An optional sign and ASCII digits only, within a signed 64-bit integer.
std::optional<qint64> parseWireInteger(const std::optional<QString>& text) {
    // Absent and empty text both give no value, and the `FromText` callers then turn that into
    // `unknown`.
    if (!text || text->isEmpty()) return std::nullopt;
    // The pattern is compiled once, on the first call. It lets through nothing but an optional
    // sign followed by digits, so spaces or any other characters reject the text before toLongLong
    // runs.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(*text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok, 10);
    // Digit strings that pass the pattern but overflow 64 bits, such as "99999999999999999999",
    // fail here and give no value.
    if (!ok) return std::nullopt;
    return value;
}

// Only these two fixed sentences are ever shown to users; the specific code is never put into the
// wording.
const QString approvedWording = QStringLiteral("The transaction was approved.");
const QString failedWording = QStringLiteral("The transaction failed. Please try an alternate card or digital wallet.");

// Renders an optional message for description(): no message gives "nil", and a message "x" gives
// "Optional(x)" after passing through Log::outside.
QString quotedOptional(const std::optional<QString>& text) {
    if (!text) return QStringLiteral("nil");
    return QStringLiteral("Optional(%1)").arg(Log::outside(*text));
}

} // namespace

std::optional<FiservResponseCode> fiservResponseCodeFromRawValue(qint64 rawValue) {
    return fromRaw(fiservTable, rawValue);
}
std::optional<ExpressResponseCode> expressResponseCodeFromRawValue(qint64 rawValue) {
    return fromRaw(expressTable, rawValue);
}

// Worked cases: "8" gives declinedInsufficientFunds, "47" parses but has no row and gives unknown,
// and "8a" fails the pattern and gives unknown.
FiservResponseCode fiservResponseCodeFromText(const std::optional<QString>& text) {
    const auto value = parseWireInteger(text);
    if (!value) return FiservResponseCode::unknown;
    return fiservResponseCodeFromRawValue(*value).value_or(FiservResponseCode::unknown);
}

ExpressResponseCode expressResponseCodeFromText(const std::optional<QString>& text) {
    const auto value = parseWireInteger(text);
    if (!value) return ExpressResponseCode::unknown;
    return expressResponseCodeFromRawValue(*value).value_or(ExpressResponseCode::unknown);
}

// These overloads return the table's wording for the code, not user-facing text.
QString description(FiservResponseCode code) { return describe(fiservTable, code); }
QString description(ExpressResponseCode code) { return describe(expressTable, code); }

// Only `approved` gets the approved sentence. Approval-like codes such as
// approvedAuthorizationVIPApproval get the failure sentence.
QString userFacingDescription(FiservResponseCode code) {
    return code == FiservResponseCode::approved ? approvedWording : failedWording;
}

// The same rule applies here: partialApproval and duplicateApproved get the failure sentence.
QString userFacingDescription(ExpressResponseCode code) {
    return code == ExpressResponseCode::approved ? approvedWording : failedWording;
}

// The variant has exactly two alternatives, so when fiservCode() is null the std::get below cannot
// select the wrong one.
int ProcessorResponseCode::rawValue() const {
    if (const auto* f = fiservCode()) return QM::API::rawValue(f->code);
    return QM::API::rawValue(std::get<Express>(value_).code);
}

// Returns a reference into the stored variant, so it stays valid only while this object lives and
// is not reassigned.
const std::optional<QString>& ProcessorResponseCode::message() const {
    if (const auto* f = fiservCode()) return f->message;
    return std::get<Express>(value_).message;
}

QString ProcessorResponseCode::userFacingDescription() const {
    if (const auto* f = fiservCode()) return QM::API::userFacingDescription(f->code);
    return QM::API::userFacingDescription(std::get<Express>(value_).code);
}

QString ProcessorResponseCode::description() const {
    if (const auto* f = fiservCode()) {
        // The single two-value `arg` keeps a "%2" inside the first wording from taking the
        // message's place.
        return QStringLiteral("fiserv(%1, %2)").arg(QM::API::description(f->code), quotedOptional(f->message));
    }
    const auto& e = std::get<Express>(value_);
    return QStringLiteral("express(%1, %2)").arg(QM::API::description(e.code), quotedOptional(e.message));
}

} // namespace QM::API
