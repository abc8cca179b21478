#pragma once

#include "Platform/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::Core {
using namespace QM::Platform;
} // namespace QM::Core
