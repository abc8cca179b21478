#pragma once

// The lowest library: it uses no other, and those above it name this namespace.
namespace QM::Platform {}
