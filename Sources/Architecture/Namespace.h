#pragma once

#include "Processors/Namespace.h"
#include "SupportContent/Namespace.h"

// This library sees the libraries it uses, and through theirs those below, without naming them.
namespace QM::Architecture {
using namespace QM::Processors;
using namespace QM::SupportContent;
} // namespace QM::Architecture
