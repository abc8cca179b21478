#pragma once

#include <map>
#include <memory>

#include "SupportContent/Namespace.h"
#include "SupportContent/ReachabilityNotifier.h"

namespace QM::SupportContent {

// One running reachability watch per host name, for the diagnostics screen's rows.
// Main thread only.
class DomainReachabilityManager {
public:
    static DomainReachabilityManager& shared();

    // Replaces any watch of the same name; a failure leaves the watches as they were.
    Result<Nothing, QString> startMonitoring(const QString& domain, ReachabilityNotifier::Callback onChange);
    void stopMonitoring(const QString& domain);

    bool isMonitoring(const QString& domain) const { return reachabilityInstances_.count(domain) > 0; }
    std::size_t monitoredCount() const { return reachabilityInstances_.size(); }

private:
    DomainReachabilityManager() = default;
    std::map<QString, std::unique_ptr<ReachabilityNotifier>> reachabilityInstances_;
};

} // namespace QM::SupportContent
