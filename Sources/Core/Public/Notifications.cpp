/*
 * Lets the host observe kit notifications by name. The returned shared pointer keeps the
 * subscription alive for as long as the host holds it.
 */
#include <Quillmark/Notifications.h>

#include "Core/Namespace.h"
#include "Core/HostCall.h"
#include "Core/NotificationCenter.h"

namespace QM::Notifications {

using namespace QM::Core;

std::shared_ptr<void> observe(const QString& name, Observer observer) {
    auto subscription =
        NotificationCenter::defaultCenter().addObserver(name, [observer = std::move(observer)](const Notification& n) {
            // A HostCall lives for the span of each observer call.
            const HostCall host;
            observer(n.name, n.userInfo);
        });
    return std::make_shared<Subscription>(std::move(subscription));
}

} // namespace QM::Notifications
