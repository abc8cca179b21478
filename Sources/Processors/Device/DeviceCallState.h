/*
 * Declares the call states and the two functions that derive a state from a call and name it.
 */
#pragma once

#include <QString>

#include "Platform/CallObserver/CallObserver.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

enum class DeviceCallState { unknown, disconnected, dialing, incoming, ongoing };

DeviceCallState deviceCallState(const Call& call);
QString caseName(DeviceCallState state);

} // namespace QM::Processors
