/*
 * Keeps at most one running ReachabilityNotifier per host name string in a map. startMonitoring
 * parses and starts a notifier and only then stores it; stopMonitoring stops and erases it.
 */
#include "SupportContent/DomainReachabilityManager.h"

#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

DomainReachabilityManager& DomainReachabilityManager::shared() {
    static DomainReachabilityManager* instance = new DomainReachabilityManager();
    return *instance;
}

Result<Nothing, QString> DomainReachabilityManager::startMonitoring(const QString& domain,
                                                                    ReachabilityNotifier::Callback onChange) {
    auto made = ReachabilityNotifier::make(domain);
    if (!made.isSuccess()) return Result<Nothing, QString>::failure(made.error());
    auto notifier = std::move(made).value();
    // The callback captures only `onChange`, never the manager.
    if (auto started = notifier->start([onChange = std::move(onChange)](bool reachable) {
            if (onChange) onChange(reachable);
        });
        !started.isSuccess())
        return started;
    // Assigning over an existing entry destroys the previous notifier, and its destructor stops
    // it, so a repeated name swaps one watch for the other.
    reachabilityInstances_[domain] = std::move(notifier);
    return Result<Nothing, QString>::success({});
}

void DomainReachabilityManager::stopMonitoring(const QString& domain) {
    const auto it = reachabilityInstances_.find(domain);
    if (it == reachabilityInstances_.end()) return;
    it->second->stop();
    reachabilityInstances_.erase(it);
}

} // namespace QM::SupportContent
