#pragma once

#include <optional>

#include <QString>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderError.h"

namespace QM::ProximityReader {

// One step of a reader preparation, as the loading screen shows it.
class PreparationEvent {
public:
    enum class Case { progress, error, notReady, ready };

    static PreparationEvent progress(int percent) { return PreparationEvent(Case::progress, percent, std::nullopt); }
    static PreparationEvent error(PaymentCardReaderError error) {
        return PreparationEvent(Case::error, 0, std::move(error));
    }
    static PreparationEvent notReady() { return PreparationEvent(Case::notReady, 0, std::nullopt); }
    static PreparationEvent ready() { return PreparationEvent(Case::ready, 0, std::nullopt); }

    Case kind() const { return kind_; }
    // The percentage of a `progress` event.
    int percent() const { return percent_; }
    // The reader error of an `error` event.
    const std::optional<PaymentCardReaderError>& readerError() const { return error_; }

    // "progress(40)", "error(modelNotSupported)", "notReady", "ready".
    QString description() const;

    friend bool operator==(const PreparationEvent&, const PreparationEvent&) = default;

private:
    PreparationEvent(Case kind, int percent, std::optional<PaymentCardReaderError> error)
        : kind_(kind), percent_(percent), error_(std::move(error)) {}

    Case kind_;
    int percent_;
    std::optional<PaymentCardReaderError> error_;
};

} // namespace QM::ProximityReader
