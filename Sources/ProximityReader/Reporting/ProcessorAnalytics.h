#pragma once

#include <functional>

#include <QString>

#include "API/Processor/ProcessorResponseCode.h"
#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

// An unexpected error with the place that met it ("Sources/Processors/TriPOS", 248).
struct InternalErrorReport {
    QString localizedDescription;
    QString description;
    QString file;
    int line = 0;

    friend bool operator==(const InternalErrorReport&, const InternalErrorReport&) = default;
};

// The analytics events of the card-reading and processor code. The analytics
// wrapper lives in a library above this one, so whoever builds the flow
// connects these two; unconnected, the events are dropped.
struct ProcessorAnalytics {
    std::function<void(const InternalErrorReport&)> internalError;
    std::function<void(const ProcessorResponseCode&)> transactionDeclined;

    void reportInternalError(InternalErrorReport report) const {
        if (internalError) internalError(report);
    }
    void reportDeclined(const ProcessorResponseCode& code) const {
        if (transactionDeclined) transactionDeclined(code);
    }
};

} // namespace QM::ProximityReader
