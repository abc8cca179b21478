/*
 * Implements the accessors, the text form and the equality of ProcessorError, whose whole state is
 * one variant of four cases. Each accessor returns a pointer into that variant, or null for any
 * other case. description and operator== branch on those pointers in the same order: decline, then
 * underlying error, then the two empty cases.
 */
#include "API/Processor/ProcessorError.h"

#include "API/Namespace.h"
#include "Core/Log.h"

namespace QM::API {

const ProcessorResponseCode* ProcessorError::declinedResponseCode() const {
    const auto* declined = std::get_if<TransactionDeclined>(&value_);
    return declined ? &declined->responseCode : nullptr;
}

const UnderlyingError* ProcessorError::underlyingError() const {
    const auto* underlying = std::get_if<Underlying>(&value_);
    return underlying ? &underlying->error : nullptr;
}

// True only for an underlying error that is a cancelled read; declines and the empty cases give
// false.
bool ProcessorError::isReadCancelled() const {
    const auto* error = underlyingError();
    return error && error->isCancelledRead();
}

QString ProcessorError::description() const {
    if (const auto* code = declinedResponseCode())
        return QStringLiteral("transactionDeclined(%1)").arg(code->description());
    if (const auto* error = underlyingError()) {
        // One `arg` for all: a value's own "%3" stays text, never a place for the next value.
        return QStringLiteral("underlying(%1 %2: %3)")
            .arg(Log::outside(error->domain), QString::number(error->code), Log::outside(error->localizedDescription));
    }
    return isInvalidCompletion() ? QStringLiteral("invalidCompletion") : QStringLiteral("missingValue");
}

bool operator==(const ProcessorError& a, const ProcessorError& b) {
    if (a.value_.index() != b.value_.index()) return false;
    // The indexes matched above, so b's pointer is non-null whenever a's is, and dereferencing it
    // is sound.
    if (const auto* code = a.declinedResponseCode()) return *code == *b.declinedResponseCode();
    if (const auto* error = a.underlyingError())
        return error->localizedDescription == b.underlyingError()->localizedDescription;
    return true;
}

} // namespace QM::API
