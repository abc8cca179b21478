#pragma once

#include "Core/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::UI {
using namespace QM::Core;
} // namespace QM::UI
