/*
 * Assembles one web feature: a backend client that answers every login with the host's credential,
 * a store whose reducer is chosen by the feature kind, and a flow controller over that store. A
 * shared handle links the dismissal callback, which is made before the store, to the controller,
 * which is made after it. The handle's flag lets the host's completion run at most once, on a
 * later event-loop turn. The support web-view factory is registered again on every make, so link
 * articles use the kit's tracked page view.
 */
#include "Entry/WebFeatureEntry.h"

#include <QCoreApplication>
#include <QPointer>

#include "Architecture/Analytics/Analytics.h"
#include "Architecture/Analytics/AnalyticsService.h"
#include "Entry/Namespace.h"
#include "Entry/Presentation.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/Web/WebView.h"
#include "SupportContent/PackageManager.h"
#include "SupportContent/RelativeURL.h"
#include "SupportScreens/Article/LinkArticleView.h"

namespace QM::Entry {

namespace {

// What the feature's dismissal needs: the controller, made after the store.
struct WebFlowHandle {
    // Weak: reads null once the controller is deleted, so a queued close that runs after that
    // passes null to dismissPresentedFlow.
    QPointer<UI::ViewController> controller;
    Completion completion;
    // Set by the first dismissal; later reasons are dropped, so a second close never reaches the
    // host.
    bool closed = false;
};

// The screens' events go to the process-wide analytics, which is not owned here.
Tracker sharedTracker() { return Tracker(AnalyticsService::liveShared()); }

} // namespace

UI::ViewController* makeWebFeatureFlow(WebFeatureConfiguration::Kind kind, const QString& subscriptionKey,
                                       const LoginCredential& loginCredential, const Configuration& configuration,
                                       Completion completion) {
    registerSupportWebView();
    Analytics::shared().reset();
    // The content host is judged by the mode the host gave, as every other host is.
    SupportContent::RelativeURL::useHostMode(configuration.mode);
    // The result is discarded: the call makes sure the shared package manager exists before
    // anything asks it for a minimum duration.
    SupportContent::Package::Manager::shared();
    // No bearer token, so the client gets its credential only through the login provider below.
    auto api = QuillmarkAPI::make(subscriptionKey, configuration.mode, configuration.responseProvider,
                                  configuration.shouldCloseOnAPIError, std::nullopt,
                                  [loginCredential](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                      co_return Result<LoginCredential, QString>::success(loginCredential);
                                  });
    auto handle = std::make_shared<WebFlowHandle>();
    handle->completion = std::move(completion);

    WebFeature::Environment environment;
    environment.api = BackendClient::live(std::move(api));
    environment.clock = SystemClock::shared();
    // Asked on each call rather than captured, so content the package manager loads later changes
    // the durations.
    environment.minimumDuration = [](SupportContent::LoadingFlow flow) {
        return SupportContent::Package::Manager::shared().minimumDuration(flow);
    };
    environment.dismiss = [handle](DismissalReason reason) {
        if (handle->closed) return;
        handle->closed = true;
        // Queued: the close arrives inside the store's send and a button's click, and the host
        // may delete the feature in its completion.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handle, reason] { dismissPresentedFlow(handle->controller.data(), reason, handle->completion); },
            Qt::QueuedConnection);
    };

    const WebFeatureConfiguration feature{kind, configuration};
    auto store =
        WebFeature::WebFeatureStore::make(WebFeature::State{}, WebFeature::reducer(feature), std::move(environment));
    // The login is sent before the controller is built, so it is already under way when the host
    // gets the screen.
    store->send(WebFeature::Actions::PerformLogin{});
    auto* controller = new Screens::WebFeatureFlowController(std::move(store), feature, sharedTracker());
    // A close sent during the login above is queued, so by the time it runs the controller is
    // already recorded here.
    handle->controller = controller;
    return controller;
}

void startWebFeature(WebFeatureConfiguration::Kind kind, const QString& subscriptionKey,
                     const LoginCredential& loginCredential, const Configuration& configuration,
                     Completion completion) {
    presentModally(makeWebFeatureFlow(kind, subscriptionKey, loginCredential, configuration, std::move(completion)),
                   configuration);
}

void registerSupportWebView() {
    // Each link-article page view gets its own tracker over the process-wide analytics and is
    // parented to the widget the article passes.
    SupportScreens::LinkArticleView::setWebViewFactory([](const QUrl& url, QWidget* parent) -> QWidget* {
        auto* view = new Screens::Web::WebView(url, parent);
        view->setTracker(sharedTracker());
        return view;
    });
}

} // namespace QM::Entry
