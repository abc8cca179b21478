#pragma once

#include <map>
#include <memory>

#include <Quillmark/Stubs.h>

#include "API/Namespace.h"
#include "API/Routes/ResourceID.h"
#include "API/Stubbing/Stub.h"

namespace QM::API {

// The kit's own access to a set's stubs; hosts see only the canned sets.
struct StubsAccess {
    using Map = std::map<ResourceID, std::shared_ptr<Stub>>;
    static Stubs make(Map stubs) { return Stubs(std::move(stubs)); }
    static const Map& stubs(const Stubs& set) { return set.stubs_; }
};

// Holds the set that stubbing requests answer from.
class Stubber {
public:
    explicit Stubber(Stubs stubs) : stubs_(std::move(stubs)) {}
    const Stubs& stubs() const { return stubs_; }
    std::shared_ptr<Stub> stub(ResourceID id) const;

    // The process-wide registry: the client made last decides it, the end of any client clears it.
    static std::shared_ptr<Stubber> current();
    static void setCurrent(std::shared_ptr<Stubber> stubber);

private:
    Stubs stubs_;
};

} // namespace QM::API
