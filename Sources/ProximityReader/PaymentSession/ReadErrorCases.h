/*
 * Names the read-error cases once for several expansions. QM_READ_ERROR_CASES calls its argument
 * macro on each name in turn, and the two helpers below turn a name into an enum member or into
 * its string. Moving or inserting a name shifts every later case in every expansion together, so
 * the cast between the two enums and the name table stay aligned.
 */
#pragma once

// The card-read failures of a reader session, in order. The session's own read error
// and the payment session's (which adds `unknown` after them) are both made from this
// one list, so a case converts between the two by position.
#define QM_READ_ERROR_CASES(X)                                                                                         \
    X(invalidVASMerchants)                                                                                             \
    X(invalidVASRequestParameters)                                                                                     \
    X(readNotAllowed)                                                                                                  \
    X(readFromBackgroundError)                                                                                         \
    X(readerServiceConnectionError)                                                                                    \
    X(readerServiceError)                                                                                              \
    X(noReaderSession)                                                                                                 \
    X(readerSessionExpired)                                                                                            \
    X(readerTokenExpired)                                                                                              \
    X(readerSessionNetworkError)                                                                                       \
    X(readerSessionAuthenticationError)                                                                                \
    X(readerSessionBusy)                                                                                               \
    X(readCancelled)                                                                                                   \
    X(invalidAmount)                                                                                                   \
    X(invalidCurrencyCode)                                                                                             \
    X(nfcDisabled)                                                                                                     \
    X(readNotAllowedDuringCall)                                                                                        \
    X(passcodeDisabled)                                                                                                \
    X(cardReadFailed)                                                                                                  \
    X(vasReadFail)                                                                                                     \
    X(paymentReadFailed)                                                                                               \
    X(paymentCardDeclined)                                                                                             \
    X(pinEntryFailed)                                                                                                  \
    X(pinTokenInvalid)                                                                                                 \
    X(pinEntryTimeout)                                                                                                 \
    X(pinCancelled)                                                                                                    \
    X(pinNotAllowed)

// Expands a name to an enum member with a trailing comma; X(readNotAllowed) gives
// "readNotAllowed,". The trailing comma lets an enum built from the list continue straight on, as
// ReadError's does with unknown.
#define QM_READ_ERROR_ENUM_CASE(name) name,
// Stringizes the name with a trailing comma; X(pinCancelled) gives "pinCancelled",. This lets
// ReadError append "unknown" as the last entry of its name table. The entries stay in enum order,
// which is what lets description index the table by a case's integer value.
#define QM_READ_ERROR_CASE_NAME(name) #name,
