/*
 * Declares a prepared reader session: its id, and its scripted read outcomes, each a run of events
 * or read errors.
 */
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/ReadErrorCases.h"

namespace QM::ProximityReader {

// A prepared session of the simulated reader, with its scripted read outcomes.
class PaymentCardReaderSession {
public:
    enum class Event { readyForTap, cardDetected, removeCard, completed, retry, readCancelled, readNotCompleted };

    class ReadError {
    public:
        // The cases come from the shared list, so they line up by position with ReadError's cases,
        // and the payment session converts them with a cast.
        enum class Case { QM_READ_ERROR_CASES(QM_READ_ERROR_ENUM_CASE) };

        ReadError(Case kind, std::optional<QString> text = std::nullopt); // NOLINT: implicit, like an enum case

        Case kind() const { return kind_; }
        const std::optional<QString>& text() const { return text_; }

        friend bool operator==(const ReadError&, const ReadError&) = default;

    private:
        Case kind_;
        std::optional<QString> text_;
    };

    using Payload = std::variant<Event, ReadError>;

    PaymentCardReaderSession();

    const QString& id() const { return id_; }
    // One inner vector per scripted read; the constructor fills in a single successful read. The
    // field is public, so a caller may replace the script.
    std::vector<std::vector<Payload>> payloadSequences;

private:
    QString id_;
};

} // namespace QM::ProximityReader
