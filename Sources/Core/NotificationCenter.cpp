#include "Core/NotificationCenter.h"

#include "Core/ApplicationState.h"
#include "Core/Namespace.h"
#include "Platform/Application/ApplicationExit.h"

namespace QM::Core {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();
    // The app's foreground and background changes reach observers from here on.
    ApplicationState::installObserver();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    // Inside the process's end the host's observers are not called: what the kit ends there is an
    // end, and an observer that opens a box would run its loop in the middle of it.
    if (Platform::processEnding()) return;
    subject_.send(Notification{name, userInfo});
}

Subscription NotificationCenter::addObserver(const QString& name, std::function<void(const Notification&)> observer) {
    return subject_.subscribe([name, observer = std::move(observer)](const Notification& notification) {
        if (name.isEmpty() || notification.name == name) observer(notification);
    });
}

} // namespace QM::Core
