#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include <QUrl>

namespace QM::API {
enum class ResourceID : int;
class Stub;
struct StubsAccess;
} // namespace QM::API

namespace QM {

// A set of canned backend answers, one stub per route. Hosts obtain sets only
// from the canned sets below and hand them in through QM::ResponseProvider.
// Copies share the same stubs.
class Stubs {
public:
    // Every stubbed route answers 200 with a success envelope.
    static Stubs successes();
    // Every stubbed route answers its first request with 400 and a failure
    // envelope, every later one with 200 and the success envelope.
    static Stubs failures();
    // The login answers first that enrolment is needed, then a success whose
    // merchant status has missing information, then a plain success; every
    // other route behaves as in failures(). Only loadedWebURL is used.
    static Stubs webPrompts(const QUrl& loadedWebURL, const QUrl& needsEnrollmentCallback,
                            const QUrl& hasMissingInfoCallback);

    bool isEmpty() const { return stubs_.empty(); }
    std::size_t size() const { return stubs_.size(); }

    // Equal when both hold the same routes with the very same stub objects:
    // a set equals its copies, two separately built sets never do.
    friend bool operator==(const Stubs& a, const Stubs& b) {
        if (a.stubs_.size() != b.stubs_.size()) return false;
        for (const auto& [id, stub] : a.stubs_) {
            const auto other = b.stubs_.find(id);
            if (other == b.stubs_.end() || other->second != stub) return false;
        }
        return true;
    }

private:
    friend struct API::StubsAccess;
    using Map = std::map<API::ResourceID, std::shared_ptr<API::Stub>>;
    explicit Stubs(Map stubs) : stubs_(std::move(stubs)) {}

    Map stubs_;
};

} // namespace QM
