#pragma once

#include <optional>

#include <QString>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderSession.h"
#include "ProximityReader/PaymentSession/ReadErrorCases.h"

namespace QM::ProximityReader {

// A card-read error of the payment session: the reader session's errors and `unknown`.
class ReadError {
public:
    enum class Case {
        QM_READ_ERROR_CASES(QM_READ_ERROR_ENUM_CASE) unknown,
    };

    // Only the two VAS cases keep a text.
    ReadError(Case kind, std::optional<QString> text = std::nullopt); // NOLINT: implicit, like an enum case
    explicit ReadError(const PaymentCardReaderSession::ReadError& sessionError);

    Case kind() const { return kind_; }
    const std::optional<QString>& text() const { return text_; }

    QString description() const;

    friend bool operator==(const ReadError&, const ReadError&) = default;

private:
    Case kind_;
    std::optional<QString> text_;
};

} // namespace QM::ProximityReader
