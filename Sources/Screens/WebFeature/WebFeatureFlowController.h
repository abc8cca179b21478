#pragma once

#include <memory>

#include <QPointer>

#include "Architecture/WebFeature/WebFeatureConfiguration.h"
#include "Architecture/WebFeature/WebFeatureReducer.h"
#include "Core/Subject.h"
#include "Screens/Namespace.h"
#include "SupportScreens/Common/Tracker.h"
#include "UI/NavigationController.h"

class QPushButton;

namespace QM::Screens {

class WebViewController;

// One web feature on screen: the loading screen at the root, then one pushed page for each
// page the feature asks for. Close, on every screen, ends the feature; the controller never
// dismisses itself.
class WebFeatureFlowController : public UI::NavigationController {
    Q_OBJECT
public:
    // `tracker`: where the flow's screens send their analytics events.
    WebFeatureFlowController(std::shared_ptr<WebFeature::WebFeatureStore> store, WebFeatureConfiguration configuration,
                             Tracker tracker, QWidget* parent = nullptr);

    const std::shared_ptr<WebFeature::WebFeatureStore>& store() const { return store_; }
    const WebFeatureConfiguration& configuration() const { return configuration_; }
    // Made on first use, then the one button of every screen.
    QPushButton* closeButton();
    void closeWebFeature();
    WebViewController* showFeature(const QUrl& url);

private:
    std::shared_ptr<WebFeature::WebFeatureStore> store_;
    WebFeatureConfiguration configuration_;
    Tracker tracker_;
    QPointer<QPushButton> closeButton_;
    qsizetype shownEntries_ = 0;
    Subscription storeObservation_;
};

} // namespace QM::Screens
