#include "Core/ApplicationState.h"

#include <QGuiApplication>

#include "Core/NotificationCenter.h"

namespace QM::ApplicationState {

const QString& willEnterForegroundNotification() {
    static const QString name = QStringLiteral("co.quillmark.application.willEnterForeground");
    return name;
}

const QString& didEnterBackgroundNotification() {
    static const QString name = QStringLiteral("co.quillmark.application.didEnterBackground");
    return name;
}

void installObserver() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || app->property("qmApplicationStateObserved").toBool()) return;
    app->setProperty("qmApplicationStateObserved", true);
    auto last = std::make_shared<Qt::ApplicationState>(QGuiApplication::applicationState());
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [last](Qt::ApplicationState state) {
        const bool wasActive = *last == Qt::ApplicationActive;
        *last = state;
        if (state == Qt::ApplicationActive && !wasActive)
            NotificationCenter::defaultCenter().post(willEnterForegroundNotification());
        else if (wasActive && state != Qt::ApplicationActive)
            NotificationCenter::defaultCenter().post(didEnterBackgroundNotification());
    });
}

} // namespace QM::ApplicationState
