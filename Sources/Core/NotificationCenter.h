#pragma once

#include <QString>
#include <QVariantMap>

#include "Core/Namespace.h"
#include "Core/Subject.h"

namespace QM::Core {

struct Notification {
    QString name;
    QVariantMap userInfo;
};

// The process-wide centre on which the kit posts named notifications for the host.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariantMap& userInfo = {});
    // An empty name observes every notification.
    Subscription addObserver(const QString& name, std::function<void(const Notification&)> observer);

private:
    Subject<Notification> subject_;
};

} // namespace QM::Core
