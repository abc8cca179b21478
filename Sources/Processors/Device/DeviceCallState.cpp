/*
 * Classifies a call from its ended, outgoing and connected flags into a call state, and names each
 * state for log lines.
 */
#include "Processors/Device/DeviceCallState.h"

#include "Processors/Namespace.h"

namespace QM::Processors {

DeviceCallState deviceCallState(const Call& call) {
    // Ended is tested first, so a call that connected and then ended reads as disconnected, not
    // ongoing.
    if (call.hasEnded) return DeviceCallState::disconnected;
    if (call.isOutgoing && !call.hasConnected) return DeviceCallState::dialing;
    if (!call.isOutgoing && !call.hasConnected) return DeviceCallState::incoming;
    if (call.hasConnected) return DeviceCallState::ongoing;
    return DeviceCallState::unknown;
}

QString caseName(DeviceCallState state) {
    switch (state) {
    case DeviceCallState::unknown: return QStringLiteral("unknown");
    case DeviceCallState::disconnected: return QStringLiteral("disconnected");
    case DeviceCallState::dialing: return QStringLiteral("dialing");
    case DeviceCallState::incoming: return QStringLiteral("incoming");
    case DeviceCallState::ongoing: return QStringLiteral("ongoing");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("unknown");
}

} // namespace QM::Processors
