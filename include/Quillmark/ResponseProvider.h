/*
 * Chooses where the backend client's answers come from, as a std::variant of four alternatives.
 * Only Hybrid and StubsOnly carry a Stubs set.
 */
#pragma once

#include <utility>
#include <variant>

#include <Quillmark/Stubs.h>

namespace QM {

// Where the backend client's answers come from.
struct ResponseProvider {
    struct Hybrid {
        Stubs stubs;
        friend bool operator==(const Hybrid&, const Hybrid&) = default;
    };
    struct StubsOnly {
        Stubs stubs;
        friend bool operator==(const StubsOnly&, const StubsOnly&) = default;
    };
    struct BackendMocked {
        friend bool operator==(const BackendMocked&, const BackendMocked&) = default;
    };
    struct Live {
        friend bool operator==(const Live&, const Live&) = default;
    };

    // The default member initializer makes ResponseProvider{} a live provider.
    std::variant<Hybrid, StubsOnly, BackendMocked, Live> kind{Live{}};

    static ResponseProvider hybrid(Stubs stubs) { return {Hybrid{std::move(stubs)}}; }
    static ResponseProvider stubs(Stubs stubs) { return {StubsOnly{std::move(stubs)}}; }
    static ResponseProvider backendMocked() { return {BackendMocked{}}; }
    static ResponseProvider live() { return {Live{}}; }

    // Two providers are equal only when they hold the same alternative. Two stub-carrying
    // providers are also equal only when their Stubs compare equal, which holds only for copies of
    // one set.
    friend bool operator==(const ResponseProvider&, const ResponseProvider&) = default;
};

} // namespace QM
