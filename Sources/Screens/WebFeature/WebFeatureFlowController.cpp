/*
 * Builds a web feature's navigation stack: the constructor pushes a loading screen fed from the
 * store, then watches the store's state and pushes one web page for each new navigation entry that
 * has a feature URL. The close button is shared by every screen and sends the store a close
 * action.
 */
#include "Screens/WebFeature/WebFeatureFlowController.h"

#include "Screens/Common/BarButton.h"
#include "Screens/Namespace.h"
#include "Screens/WebFeature/WebFeatureViewStore.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportScreens/Loading/LoadingScreen.h"
#include "UI/ButtonStyle.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

WebFeatureFlowController::WebFeatureFlowController(std::shared_ptr<WebFeature::WebFeatureStore> store,
                                                   WebFeatureConfiguration configuration, Tracker tracker,
                                                   QWidget* parent)
    : UI::NavigationController(nullptr, parent), store_(std::move(store)), configuration_(std::move(configuration)),
      tracker_(std::move(tracker)) {
    setObjectName(QStringLiteral("webFeatureFlow"));
    auto* root = new LoadingScreen<WebFeature::Action>(scopeLoadingScreen(store_), tracker_);
    pushViewController(root);
    UI::StyleSheet::apply(this, configuration_.sdkConfiguration.style);
    root->setLeftBarItems({closeButton()});

    // One page per feature entry the domain appends: a later change elsewhere in the state
    // pushes nothing again.
    QPointer<WebFeatureFlowController> self(this);
    // The callback holds a guarded pointer and returns once the controller is gone. shownEntries_
    // counts every entry looked at, with or without a URL: going from 1 to 3 entries looks at
    // entries 1 and 2 only.
    storeObservation_ = store_->statePublisher().subscribe([self](const WebFeature::State& state) {
        if (!self) return;
        for (; self->shownEntries_ < state.navigation.size(); ++self->shownEntries_)
            if (const QUrl* url = state.navigation[self->shownEntries_].featureURL()) self->showFeature(*url);
    });
}

QPushButton* WebFeatureFlowController::closeButton() {
    // Parented to the controller and watched by a QPointer, so a button that was deleted is made
    // again on the next call.
    if (!closeButton_)
        closeButton_ = new BarButton(
            tr("Close"), QStringLiteral("closeButton"), [this] { closeWebFeature(); }, this);
    return closeButton_;
}

void WebFeatureFlowController::closeWebFeature() {
    // The store decides what closing does; nothing is dismissed here.
    store_->send(WebFeature::Actions::CloseWebFeature{DismissalReason::userInitiated});
}

WebViewController* WebFeatureFlowController::showFeature(const QUrl& url) {
    // Each page gets the flow's tracker, the style's primary tint and the shared close button
    // before it is pushed.
    auto* page = new WebViewController(url, configuration_.sdkConfiguration.webViewsShowControls);
    page->setTracker(tracker_);
    page->setTint(UI::ButtonStyle::primary(configuration_.sdkConfiguration.style));
    page->setLeftBarItems({closeButton()});
    // Close stands where a back button would be: there is no way back to the loading screen.
    page->setHidesBackButton(true);
    page->setTitle(WebFeature::traits(configuration_.kind).pageTitle);
    pushViewController(page);
    return page;
}

} // namespace QM::Screens
