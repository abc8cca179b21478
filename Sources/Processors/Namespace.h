#pragma once

#include "ProximityReader/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::Processors {
using namespace QM::ProximityReader;
} // namespace QM::Processors
