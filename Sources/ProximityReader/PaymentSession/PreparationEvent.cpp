/*
 * Renders a preparation event as its case name, with the percentage or the reader error's
 * description in parentheses.
 */
#include "ProximityReader/PaymentSession/PreparationEvent.h"

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

QString PreparationEvent::description() const {
    switch (kind_) {
    case Case::progress: return QStringLiteral("progress(%1)").arg(percent_);
    case Case::error: return QStringLiteral("error(%1)").arg(error_ ? error_->description() : QString());
    case Case::notReady: return QStringLiteral("notReady");
    case Case::ready: return QStringLiteral("ready");
    }
    // Reached only with a value outside the enum.
    return {};
}

} // namespace QM::ProximityReader
