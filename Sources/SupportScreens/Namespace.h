#pragma once

#include "Architecture/Namespace.h"
#include "UI/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::SupportScreens {
using namespace QM::Architecture;
using namespace QM::UI;
} // namespace QM::SupportScreens
