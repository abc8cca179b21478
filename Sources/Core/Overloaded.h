#pragma once

#include "Core/Namespace.h"

namespace QM::Core {

// Builds one visitor from several lambdas for std::visit.
template <class... Fs>
struct overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
overloaded(Fs...) -> overloaded<Fs...>;

} // namespace QM::Core
