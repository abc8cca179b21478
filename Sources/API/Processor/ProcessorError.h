#pragma once

#include <variant>

#include <QString>

#include "API/Namespace.h"
#include "API/Processor/ProcessorResponseCode.h"
#include "API/Processor/UnderlyingError.h"

namespace QM::API {

// Every processor outcome that is not an approved sale.
class ProcessorError {
public:
    struct TransactionDeclined {
        ProcessorResponseCode responseCode;
    };
    struct Underlying {
        UnderlyingError error;
    };
    struct InvalidCompletion {};
    struct MissingValue {};

    static ProcessorError transactionDeclined(ProcessorResponseCode code) {
        return ProcessorError(TransactionDeclined{std::move(code)});
    }
    static ProcessorError underlying(UnderlyingError error) { return ProcessorError(Underlying{std::move(error)}); }
    static ProcessorError invalidCompletion() { return ProcessorError(InvalidCompletion{}); }
    static ProcessorError missingValue() { return ProcessorError(MissingValue{}); }

    const ProcessorResponseCode* declinedResponseCode() const;
    const UnderlyingError* underlyingError() const;
    bool isInvalidCompletion() const { return std::holds_alternative<InvalidCompletion>(value_); }
    bool isMissingValue() const { return std::holds_alternative<MissingValue>(value_); }

    // The payer or the merchant cancelled the contactless card read.
    bool isReadCancelled() const;

    // "transactionDeclined(...)", "underlying(...)", "invalidCompletion", "missingValue".
    QString description() const;

    // Declines compare their codes; underlying errors compare their descriptions only.
    friend bool operator==(const ProcessorError& a, const ProcessorError& b);

private:
    using Value = std::variant<TransactionDeclined, Underlying, InvalidCompletion, MissingValue>;
    explicit ProcessorError(Value value) : value_(std::move(value)) {}
    Value value_;
};

} // namespace QM::API
