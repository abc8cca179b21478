/*
 * Builds and prints read events. The error and complete factories attach a ReadError or a
 * ReadResult to the plain case. description prints the error's description or the result's id in
 * parentheses, and every other case by name.
 */
#include "ProximityReader/PaymentSession/ReadEvent.h"

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

ReadEvent ReadEvent::error(ReadError error) {
    ReadEvent event(Case::error);
    event.error_ = std::move(error);
    return event;
}

ReadEvent ReadEvent::complete(ReadResult result) {
    ReadEvent event(Case::complete);
    event.result_ = std::move(result);
    return event;
}

QString ReadEvent::description() const {
    switch (kind_) {
    // An error event made through the implicit constructor carries no error and prints "error()".
    case Case::error: return QStringLiteral("error(%1)").arg(error_ ? error_->description() : QString());
    // A complete event shows only the result's id, and one made without a result prints
    // "complete()".
    case Case::complete: return QStringLiteral("complete(%1)").arg(result_ ? result_->id() : QString());
    case Case::readyForTap: return QStringLiteral("readyForTap");
    case Case::cardDetected: return QStringLiteral("cardDetected");
    case Case::readCancelled: return QStringLiteral("readCancelled");
    case Case::readNotCompleted: return QStringLiteral("readNotCompleted");
    case Case::pinEntry: return QStringLiteral("pinEntry");
    case Case::removeCard: return QStringLiteral("removeCard");
    case Case::readCompleted: return QStringLiteral("readCompleted");
    case Case::retrying: return QStringLiteral("retrying");
    }
    return {};
}

} // namespace QM::ProximityReader
