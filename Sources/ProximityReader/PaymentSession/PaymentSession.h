#pragma once

#include <memory>

#include "ProximityReader/Namespace.h"
#include "ProximityReader/PaymentSession/AsyncStream.h"
#include "ProximityReader/PaymentSession/PaymentCardReader.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderSession.h"
#include "ProximityReader/PaymentSession/PreparationEvent.h"
#include "ProximityReader/PaymentSession/ReadError.h"
#include "ProximityReader/PaymentSession/ReadEvent.h"
#include "ProximityReader/PaymentSession/ReadResult.h"
#include "ProximityReader/Reporting/ProcessorAnalytics.h"

namespace QM::ProximityReader {

// The card-reading session of a flow: prepares its reader and reports the
// preparation as a stream of events. Main thread only.
class PaymentSession : public std::enable_shared_from_this<PaymentSession> {
public:
    using PreparationEvent = QM::ProximityReader::PreparationEvent;
    using ReadEvent = QM::ProximityReader::ReadEvent;
    using ReadResult = QM::ProximityReader::ReadResult;
    using ReadError = QM::ProximityReader::ReadError;

    explicit PaymentSession(std::shared_ptr<PaymentCardReader> reader, ProcessorAnalytics analytics = {});

    const std::shared_ptr<PaymentCardReader>& reader() const { return reader_; }
    // The session of the latest successful preparation.
    const std::shared_ptr<PaymentCardReaderSession>& session() const { return session_; }

    void setAnalytics(ProcessorAnalytics analytics) { analytics_ = std::move(analytics); }

    // Starts a preparation at once: notReady, progress 0..100, then ready; or an
    // error event; or, after an unexpected failure, no last event. The stream ends
    // after that. Every call starts a new preparation.
    AsyncStream<PreparationEvent> preparationEvents();

private:
    static QCoro::Task<> prepare(std::shared_ptr<PaymentSession> self,
                                 AsyncStream<PreparationEvent>::Continuation continuation);

    std::shared_ptr<PaymentCardReader> reader_;
    std::shared_ptr<PaymentCardReaderSession> session_;
    ProcessorAnalytics analytics_;
};

} // namespace QM::ProximityReader
