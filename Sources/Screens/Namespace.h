#pragma once

#include "SupportScreens/Namespace.h"
#include "UI/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::Screens {
using namespace QM::SupportScreens;
using namespace QM::UI;
} // namespace QM::Screens
