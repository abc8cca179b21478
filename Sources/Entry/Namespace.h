#pragma once

#include "Screens/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::Entry {
using namespace QM::Screens;
} // namespace QM::Entry
