#pragma once

#include <QPointer>

#include <Quillmark/Configuration.h>

#include "Architecture/Navigation/Navigation.h"
#include "Core/Subject.h"
#include "Screens/Common/TapToPayStore.h"
#include "Screens/Namespace.h"
#include "UI/NavigationController.h"

class QPushButton;

namespace QM::Screens {

class ScreenViewController;

// The navigation controller of the Tap to Pay flow. It holds no flow logic: it follows the
// state's navigation and turns each change into a stack of screens (or the postsale sheet),
// puts the bar buttons on them and sends an action for every bar button, for a screen the
// user went back from, and for the close. One flow is live at a time (activeInstance).
class TapToPayFlowController : public UI::NavigationController {
    Q_OBJECT
public:
    TapToPayFlowController(TapToPayStorePtr store, Configuration configuration, QWidget* parent = nullptr);
    ~TapToPayFlowController() override;

    // The live flow, if any. It is cleared when that flow closes, however it closes.
    static TapToPayFlowController* activeInstance();
    // The single-instance message, logged when a second flow is made while one is live.
    static QString singleInstanceMessage();
    // The smallest size the flow's screens are laid out for.
    static QSize minimumFlowSize() { return {360, 640}; }

    const TapToPayStorePtr& store() const { return store_; }
    const Configuration& configuration() const { return configuration_; }

    QList<Navigation::Configuration> currentConfigurations() const;
    // Whatever this flow or one of its screens presents; none when nothing is.
    UI::ViewController* presentedByFlow() const;

    // Whether Escape may close the postsale sheet: not while its receipt is being sent.
    bool canDismissPostsale() const;

    // Stops observing the kit's notifications and frees the single-instance slot when it is ours;
    // the alerts over the flow close and no new one comes.
    void deactivate();

    // The bar buttons' actions.
    void closeTapToPay();
    void showCustomTipEntry();
    void hideCustomTipEntry();
    void dismissCancellationSupport();
    void dismissPostsale();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void apply(const Navigation& navigation);
    // The screens of a stack; `reuse` keeps the shown screens of equal configurations.
    QList<UI::ViewController*> makeStack(const Navigation::Stack& stack, bool reuse);
    void configureBarButtons(ScreenViewController* controller);
    void presentPostsale(const Navigation::Configuration& configuration);
    void synchronizeAfterPop();
    void setNetworkButtonsEnabled(bool enabled);
    void registerCustomTipEntryObserver();

    TapToPayStorePtr store_;
    Configuration configuration_;
    // The navigation part of the flow's state, borrowed: told only when it changed.
    std::shared_ptr<Store<Navigation, TapToPay::Action, TapToPay::Environment>> navigation_;
    Subscription observationToken_;
    Subscription customTipObservation_;
    QMetaObject::Connection reachability_;
    bool didRegisterNotifications_ = false;
    QPointer<QPushButton> supportBarButtonItem_;
    QPointer<QPushButton> settingsBarButtonItem_;
    QPointer<QPushButton> transactionsBarButtonItem_;
    bool destroying_ = false;
};

} // namespace QM::Screens
