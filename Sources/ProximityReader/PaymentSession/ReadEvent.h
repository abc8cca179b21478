/*
 * Declares one event of a card read: a case, plus a ReadError for error events or a ReadResult for
 * complete events, set only by the two factories.
 */
#pragma once

#include <optional>

#include <QString>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/ReadError.h"
#include "ProximityReader/PaymentSession/ReadResult.h"

namespace QM::ProximityReader {

// One event of a card read.
class ReadEvent {
public:
    enum class Case {
        error,
        complete,
        readyForTap,
        cardDetected,
        readCancelled,
        readNotCompleted,
        pinEntry,
        removeCard,
        readCompleted,
        retrying,
    };

    // Any case, error and complete included, can be made this way without a payload; equality then
    // compares the empty optionals as well.
    ReadEvent(Case kind) : kind_(kind) {} // NOLINT: implicit, like an enum case
    static ReadEvent error(ReadError error);
    static ReadEvent complete(ReadResult result);

    Case kind() const { return kind_; }
    const std::optional<ReadError>& readError() const { return error_; }
    const std::optional<ReadResult>& readResult() const { return result_; }

    QString description() const;

    friend bool operator==(const ReadEvent&, const ReadEvent&) = default;

private:
    Case kind_;
    std::optional<ReadError> error_;
    std::optional<ReadResult> result_;
};

} // namespace QM::ProximityReader
