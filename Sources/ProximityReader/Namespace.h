#pragma once

#include "API/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::ProximityReader {
using namespace QM::API;
} // namespace QM::ProximityReader
