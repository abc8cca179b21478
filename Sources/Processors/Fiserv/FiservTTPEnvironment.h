#pragma once

#include <QString>

#include "Processors/Namespace.h"

namespace QM::Processors {

// The processor's Tap to Pay service environments, one host each.
enum class FiservTTPEnvironment { Int, Sandbox, Cat, Production };

QString caseName(FiservTTPEnvironment environment);

} // namespace QM::Processors
