#pragma once

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentCardReadResult.h"

namespace QM::ProximityReader {

// The result of a card read; identified by the read's id alone.
struct ReadResult {
    PaymentCardReadResult result;

    const QString& id() const { return result.id; }
    friend bool operator==(const ReadResult& a, const ReadResult& b) { return a.result.id == b.result.id; }
};

} // namespace QM::ProximityReader
