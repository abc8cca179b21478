/*
 * Constructs reader sessions with a fresh uppercased UUID as the id and one scripted successful
 * read.
 */
#include "ProximityReader/PaymentSession/PaymentCardReaderSession.h"

#include <QUuid>

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

PaymentCardReaderSession::ReadError::ReadError(Case kind, std::optional<QString> text) : kind_(kind) {
    // The text is kept only for the two VAS cases. Any other case drops it, so a stray text never
    // affects equality.
    if (kind == Case::invalidVASMerchants || kind == Case::invalidVASRequestParameters) text_ = std::move(text);
}

PaymentCardReaderSession::PaymentCardReaderSession()
    : payloadSequences{{Event::readyForTap, Event::cardDetected, Event::removeCard, Event::completed}},
      id_(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

} // namespace QM::ProximityReader
