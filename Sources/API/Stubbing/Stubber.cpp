/*
 * Holds one process-wide Stubber behind a Protected lock: setCurrent replaces it, current returns
 * a shared copy, and stub looks a route up in its set.
 */
#include "API/Stubbing/Stubber.h"

#include "API/Namespace.h"
#include "Core/Protected.h"

namespace QM::API {

namespace {
Protected<std::shared_ptr<Stubber>>& registry() {
    static Protected<std::shared_ptr<Stubber>> current;
    return current;
}
} // namespace

std::shared_ptr<Stub> Stubber::stub(ResourceID id) const {
    const auto& map = StubsAccess::stubs(stubs_);
    const auto found = map.find(id);
    // A route without a stub gives null, which answer passes on as no canned reply.
    return found == map.end() ? nullptr : found->second;
}

std::shared_ptr<Stubber> Stubber::current() { return registry().get(); }

void Stubber::setCurrent(std::shared_ptr<Stubber> stubber) {
    registry().withLock([&](std::shared_ptr<Stubber>& current) { current = std::move(stubber); });
}

} // namespace QM::API
