#pragma once

#include <QString>

#include "Platform/CallObserver/CallObserver.h"

namespace QM {

enum class DeviceCallState { unknown, disconnected, dialing, incoming, ongoing };

DeviceCallState deviceCallState(const Call& call);
QString caseName(DeviceCallState state);

} // namespace QM
