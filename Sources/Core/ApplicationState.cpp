#include "Core/ApplicationState.h"

#include <QGuiApplication>

#include "Core/Namespace.h"
#include "Core/NotificationCenter.h"

namespace QM::Core::ApplicationState {

const QString& willEnterForegroundNotification() {
    static const QString name = QStringLiteral("co.quillmark.application.willEnterForeground");
    return name;
}

const QString& didEnterBackgroundNotification() {
    static const QString name = QStringLiteral("co.quillmark.application.didEnterBackground");
    return name;
}

namespace {

// Hidden or suspended; an inactive application (focus elsewhere) is still in the foreground.
bool isBackground(Qt::ApplicationState state) {
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

} // namespace

void installObserver() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || app->property("qmApplicationStateObserved").toBool()) return;
    app->setProperty("qmApplicationStateObserved", true);
    auto wasBackground = std::make_shared<bool>(isBackground(QGuiApplication::applicationState()));
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [wasBackground](Qt::ApplicationState state) {
        // Only hidden or suspended is the background: an inactive application (a dialog, a menu or
        // another window has the focus) keeps its reader and its session.
        const bool background = isBackground(state);
        if (background == *wasBackground) return;
        *wasBackground = background;
        NotificationCenter::defaultCenter().post(background ? didEnterBackgroundNotification()
                                                            : willEnterForegroundNotification());
    });
}

} // namespace QM::Core::ApplicationState
