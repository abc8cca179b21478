/*
 * Keeps a stack of screens in step with the navigation held in the store. The constructor
 * subscribes to a scoped navigation store, and each change reaches apply, which either shows a
 * postsale as a sheet or rebuilds the pushed stack, reusing shown screens in navigate mode. When
 * the user pops a screen, stackChanged leads to synchronizeAfterPop, which sends the shorter stack
 * back to the store. Bar buttons only send actions, and reachability changes enable or disable the
 * settings and transactions buttons. A function-local weak slot names the live flow; the
 * constructor fills it, and deactivate clears it while it still names this flow.
 */
#include "Screens/TapToPay/TapToPayFlowController.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPushButton>

#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Common/BarButton.h"
#include "Screens/Charge/CustomTipEntryNotifications.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/BarIcons.h"
#include "Screens/TapToPay/ScreenFactory.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "UI/Alert.h"

namespace QM::Screens {

namespace {
using Kind = Navigation::Configuration::Kind;
namespace Actions = TapToPay::Actions;

// The live flow. Weak: the flow lives as long as its window shows it, and a flow that is
// gone must never be found here.
QPointer<TapToPayFlowController>& activeSlot() {
    // Built on the first call and shared by the constructor, deactivate and activeInstance, so all
    // three see one slot.
    static QPointer<TapToPayFlowController> slot;
    return slot;
}

// Formats the pointer with printf's %p for the init and deinit log lines; the exact text depends
// on the platform's printf.
QString address(const void* pointer) { return QString::asprintf("%p", pointer); }

} // namespace

// One string serves the error log, the fatal log and the warning, so all three always read the
// same.
QString TapToPayFlowController::singleInstanceMessage() {
    return QStringLiteral(
        "Only one instance of the Quillmark SDK may be active at a time.\n"
        "This is an error in .prerelease, and *will* become an error in .release in a future version.  "
        "If this is not the first time you have instantiated the SDK this run, you probably have a retain "
        "cycle.");
}

// Null before any flow is built, and null again once the live flow deactivates or is destroyed,
// because the slot is a QPointer.
TapToPayFlowController* TapToPayFlowController::activeInstance() { return activeSlot().data(); }

TapToPayFlowController::TapToPayFlowController(TapToPayStorePtr store, Configuration configuration, QWidget* parent)
    : UI::NavigationController(nullptr, parent), store_(std::move(store)), configuration_(std::move(configuration)) {
    // The slot check comes before anything else, so it sees a flow that was live before this one;
    // the slot is claimed only at the end, after the subscriptions are in place.
    setObjectName(QStringLiteral("tapToPayFlowController"));
    // Below this the amount is cut and the keypad's keys run into each other.
    setMinimumSize(minimumFlowSize());
    // The flow closes only through its own Close, however it is presented.
    setDismissesOnEscape(false);
    if (activeSlot()) {
        // In prerelease mode a second flow counts as an error: it is logged at error severity and
        // passed to Log::fatal.
        if (configuration_.mode.isPrerelease()) {
            Log::shared().logLines(singleInstanceMessage(), Log::Severity::error);
            Log::fatal(singleInstanceMessage());
        }
        // Warning severity, the only log of this message that other modes get.
        Log::shared().logLines(singleInstanceMessage(), Log::Severity::warning);
    }

    // Only a change of the network's reachability touches the items; they start enabled.
    auto reachable =
        std::make_shared<bool>(!DeviceStatus::shared().problems().testFlag(DeviceStatus::DeviceProblem::noConnection));
    // The last seen reachability lives in a shared_ptr the lambda owns, so only a flip reaches the
    // buttons.
    reachability_ = connect(&DeviceStatus::shared(), &DeviceStatus::problemsChanged, this,
                            [this, reachable](DeviceStatus::DeviceProblems problems) {
                                const bool now = !problems.testFlag(DeviceStatus::DeviceProblem::noConnection);
                                // Example: reachable is true and noConnection appears, so now is
                                // false and the buttons are disabled; another problem arriving
                                // later leaves now false, equal to *reachable, and nothing is
                                // done.
                                if (now == *reachable) return;
                                *reachable = now;
                                setNetworkButtonsEnabled(now);
                            });

    // A pop done by the controller itself, such as Back, changes the stack without the store
    // knowing. Stack changes where the shown stack is not shorter than the state's send nothing.
    connect(this, &UI::NavigationController::stackChanged, this, [this] { synchronizeAfterPop(); });

    // The subscriber captures a QPointer rather than this, so a publish that reaches it after
    // destruction does nothing.
    QPointer<TapToPayFlowController> weak = this;
    // Kept as a member so the scoped store lasts as long as the subscription made on it.
    navigation_ = store_->scope(&TapToPay::State::navigation);
    observationToken_ = navigation_->statePublisher().subscribe([weak](const Navigation& navigation) {
        if (weak) weak->apply(navigation);
    });

    Log::shared().log(QStringLiteral("*** TapToPayFlowController.activeInstance ") + address(this) +
                          QStringLiteral(" init"),
                      Log::Severity::info);
    // Claimed last. A second flow takes the slot from the first, whose later deactivate finds the
    // slot not its own and leaves it.
    activeSlot() = this;
}

TapToPayFlowController::~TapToPayFlowController() {
    // Cancelled first, so no apply starts on a flow that is being torn down.
    observationToken_.cancel();
    // Makes deactivate skip UI::Alert::endAllOver during destruction.
    destroying_ = true;
    deactivate();
}

// Runs after a close and again from the destructor. The slot is released only while it still names
// this flow.
void TapToPayFlowController::deactivate() {
    customTipObservation_.cancel();
    // Reset so that a later presale screen's configureBarButtons registers the custom-tip observer
    // again.
    didRegisterNotifications_ = false;
    // A closing flow asks nothing more: the alerts over it go, and no new one comes.
    if (!destroying_) UI::Alert::endAllOver(this);
    // A flow that is no longer the live one leaves the slot to the one that is.
    if (activeSlot() != this) return;
    Log::shared().log(QStringLiteral("*** TapToPayFlowController.activeInstance=") + address(activeSlot().data()) +
                          QStringLiteral(", self=") + address(this) + QStringLiteral(" deinit"),
                      Log::Severity::info);
    activeSlot() = nullptr;
}

// Counts only ScreenViewController entries, so the list can be shorter than viewControllers() when
// other controllers are pushed.
QList<Navigation::Configuration> TapToPayFlowController::currentConfigurations() const {
    QList<Navigation::Configuration> out;
    for (auto* controller : viewControllers())
        if (auto* screen = qobject_cast<ScreenViewController*>(controller)) out.append(screen->configuration());
    return out;
}

UI::ViewController* TapToPayFlowController::presentedByFlow() const {
    const auto over = presentedOver();
    // The first of presentedOver(), or nullptr when nothing is presented.
    return over.isEmpty() ? nullptr : over.first();
}

// An empty stack is ignored, and an unchanged stack costs nothing. A new postsale on top with
// nothing presented becomes a sheet; every other change replaces the view controllers, dismissing
// the sheets first.
void TapToPayFlowController::apply(const Navigation& navigation) {
    const auto& stack = navigation.stack();
    if (stack.empty()) {
        Log::shared().log(QStringLiteral("*** Navigation was empty, ignoring."), Log::Severity::warning);
        return;
    }
    // Compared by configurations, so a publish carrying the same stack leaves the shown screens
    // and their state alone.
    if (QList<Navigation::Configuration>(stack.begin(), stack.end()) == currentConfigurations()) return;

    UI::ViewController* presented = presentedByFlow();
    // Example: with [presale] shown and [presale, postsale] arriving, the postsale goes into a
    // sheet and the pushed stack stays [presale].
    if (stack.back().kind == Kind::postsale && !presented) {
        presentPostsale(stack.back());
        return;
    }
    // The sheets go first, each whole with what it presents; a postsale arriving while one shows
    // is pushed like any screen. A flow started over this one (a release host's second) is the
    // live one and closes only through its own store: the sheets under it stay until it goes.
    const auto over = presentedOver();
    // A nested flow among the presented controllers blocks the dismissal, so the sheets stay until
    // that flow's own store closes it.
    const bool flowOver = std::any_of(over.cbegin(), over.cend(), [](const UI::ViewController* sheet) {
        return qobject_cast<const TapToPayFlowController*>(sheet) != nullptr;
    });
    if (presented && !flowOver) dismissPresentedWithin();
    // Only navigate mode reuses screens with matching configurations; any other mode builds every
    // screen afresh.
    setViewControllers(makeStack(stack, navigation.mode() == Navigation::Mode::navigate));
}

// For each configuration, reuse takes the first shown screen with an equal configuration that is
// not yet in out, so one screen never fills two equal entries. Example: shown [A, B] and stack [A,
// B, C] reuse A and B and make C.
QList<UI::ViewController*> TapToPayFlowController::makeStack(const Navigation::Stack& stack, bool reuse) {
    QList<UI::ViewController*> out;
    for (const auto& configuration : stack) {
        ScreenViewController* screen = nullptr;
        if (reuse) {
            for (auto* controller : viewControllers()) {
                auto* candidate = qobject_cast<ScreenViewController*>(controller);
                if (candidate && candidate->configuration() == configuration && !out.contains(candidate)) {
                    screen = candidate;
                    break;
                }
            }
        }
        if (!screen) screen = makeScreenViewController(configuration, store_, configuration_);
        // Runs for reused screens too; items already set are kept, because the left slot is filled
        // only when empty and the right slot only when empty.
        configureBarButtons(screen);
        out.append(screen);
    }
    return out;
}

void TapToPayFlowController::configureBarButtons(ScreenViewController* controller) {
    const auto& configuration = controller->configuration();
    controller->refreshNavigationItem();
    // Back-navigable screens keep the controller's back item. Cancellation support gets Done on
    // the right instead of a Close on the left.
    const bool closable = !configuration.isBackNavigable() && configuration.kind != Kind::cancellationSupport;
    if (closable && controller->leftBarItems().isEmpty()) {
        const bool signOut = configuration_.closeButtonStyle == Configuration::CloseButtonStyle::signOut;
        auto* close = new BarButton(signOut ? QStringLiteral("Sign out") : QStringLiteral("Close"),
                                    QStringLiteral("closeButton"), [this] { closeTapToPay(); });
        // Not Escape's: closing the whole flow is a deliberate press of Close.
        controller->setLeftBarItems({close});
    }
    // A screen that already has right items returns here, so it neither registers the tip observer
    // again nor replaces the stored presale buttons.
    if (!controller->rightBarItems().isEmpty()) return;
    const QColor tint = configuration_.style.colors.primaryColor;
    switch (configuration.kind) {
    case Kind::cardEducation:
        controller->setRightBarItems({new BarButton(QStringLiteral("Next"), QStringLiteral("nextButton"),
                                                    [this] { store_->send(Actions::PhoneEducation{}); })});
        break;
    case Kind::phoneEducation:
        controller->setRightBarItems({new BarButton(QStringLiteral("Next"), QStringLiteral("nextButton"),
                                                    [this] { store_->send(Actions::FirstTimeSetup{}); })});
        break;
    case Kind::cancellationSupport: {
        // The left slot is emptied, and Done also serves as the Escape item; both lead to
        // dismissCancellationSupport.
        controller->setLeftBarItems({});
        auto* done = new BarButton(QStringLiteral("Done"), QStringLiteral("doneButton"),
                                   [this] { dismissCancellationSupport(); });
        controller->setRightBarItems({done});
        controller->setEscapeItem(done);
        break;
    }
    case Kind::presale: {
        registerCustomTipEntryObserver();
        QPushButton* support = new BarButton(barIcon(BarSymbol::support, tint), QStringLiteral("supportButton"),
                                             [this] { store_->send(Actions::ShowSupport{}); });
        QPushButton* transactions =
            new BarButton(barIcon(BarSymbol::transactions, tint), QStringLiteral("transactionsButton"),
                          [this] { store_->send(Actions::ShowTransactions{}); });
        // Kept in weak fields so that setNetworkButtonsEnabled can reach them later, and so a
        // button deleted with its screen reads null.
        supportBarButtonItem_ = support;
        transactionsBarButtonItem_ = transactions;
        QList<QAbstractButton*> group{support, transactions};
        // Read once, for this screen: only an admin changes the merchant's settings.
        const auto enabled = store_->state().enabledStatus();
        // Cleared before the admin check, so a non-admin presale never keeps the settings button
        // of an earlier screen.
        settingsBarButtonItem_ = nullptr;
        // An empty enabledStatus counts as not admin: no settings button is made.
        if (enabled && enabled->user.isAdmin) {
            QPushButton* settings = new BarButton(barIcon(BarSymbol::settings, tint), QStringLiteral("settingsButton"),
                                                  [this] { store_->send(Actions::ShowSettings{}); });
            settingsBarButtonItem_ = settings;
            group << settings;
        }
        controller->setRightBarItems(group);
        break;
    }
    default: break;
    }
}

void TapToPayFlowController::presentPostsale(const Navigation::Configuration& configuration) {
    // Always a fresh screen, never reused, wrapped in its own navigation controller that, like the
    // flow, does not close on Escape by itself.
    auto* screen = makeScreenViewController(configuration, store_, configuration_);
    auto* close = new BarButton(barIcon(BarSymbol::closeSheet, QColor(0xae, 0xae, 0xb2)),
                                QStringLiteral("dismissPostsaleButton"), [this] { dismissPostsale(); });
    screen->setRightBarItems({close});
    // Escape is Done, as the close button is, but not while a receipt is on its way; the sheet
    // never goes without telling the flow.
    screen->setEscapeItem(close, [this] { return canDismissPostsale(); });
    // Closing goes through dismissPostsale and the store, not through a direct dismissal of this
    // sheet.
    auto* sheet = new UI::NavigationController(screen);
    sheet->setObjectName(QStringLiteral("postsaleSheet"));
    sheet->setDismissesOnEscape(false);
    present(sheet);
}

bool TapToPayFlowController::canDismissPostsale() const {
    const auto& postsale = store_->state().postsaleState;
    // No postsale state, or no details yet: the sheet may close.
    if (!postsale || !postsale->details) return true;
    const auto& input = postsale->details->receipt.inputVisibility;
    // Example: with the input shown and loading, the result is false; with the input hidden, it is
    // true whatever its state.
    return input.hidden || input.visibleState != Receipt::InputVisibility::VisibleState::loading;
}

void TapToPayFlowController::keyPressEvent(QKeyEvent* event) {
    // The base class handles the key first, so a screen's Escape item still acts; accepting
    // afterwards only stops the key from going further.
    UI::NavigationController::keyPressEvent(event);
    // Escape stops at the flow: the host's window never closes it behind the merchant's back.
    if (event->key() == Qt::Key_Escape) event->accept();
}

void TapToPayFlowController::synchronizeAfterPop() {
    const auto shown = currentConfigurations();
    const auto& wanted = store_->state().navigation.stack();
    // Only a shrink is reported. Because wanted is longer than shown here, it is not empty and
    // back() is valid.
    if (shown.size() >= static_cast<qsizetype>(wanted.size())) return;
    // Example: state [presale, transactions, transactionDetails] popped to two screens sends
    // FetchTransactions, then SynchronizeNavigation with [presale, transactions].
    if (wanted.back().kind == Kind::transactionDetails) store_->send(Actions::FetchTransactions{});
    store_->send(Actions::SynchronizeNavigation{Navigation::navigate(Navigation::Stack(shown.begin(), shown.end()))});
}

void TapToPayFlowController::setNetworkButtonsEnabled(bool enabled) {
    // The support button is not touched, and a button already deleted reads null and is skipped.
    if (settingsBarButtonItem_) settingsBarButtonItem_->setEnabled(enabled);
    if (transactionsBarButtonItem_) transactionsBarButtonItem_->setEnabled(enabled);
}

void TapToPayFlowController::closeTapToPay() {
    // The close calls the host's completion, which may delete a flow it made (from inside a loop
    // of its own that returns before the send does): nothing of this flow is touched after it.
    QPointer<TapToPayFlowController> weak = this;
    // Without confirmation the close is sent at once.
    if (!configuration_.shouldConfirmClose) {
        store_->send(Actions::CloseTapToPay{DismissalReason::userInitiated});
        // If the flow survives the send, deactivate frees the slot and ends the alerts over it.
        if (weak) deactivate();
        return;
    }
    const bool signOut = configuration_.closeButtonStyle == Configuration::CloseButtonStyle::signOut;
    // The sign-out style has no title. Cancel has no handler, so it only closes the alert.
    UI::Alert::show(this, signOut ? QString() : QStringLiteral("Close Tap to Pay?"),
                    signOut ? QStringLiteral("Sign out of Tap to Pay?")
                            : QStringLiteral("You can navigate back at any time"),
                    {UI::Alert::Action{QStringLiteral("OK"), UI::Alert::Role::normal,
                                       [weak] {
                                           // The alert can outlive the flow, so weak is checked
                                           // before the send and again after it.
                                           if (!weak) return;
                                           weak->store_->send(Actions::CloseTapToPay{DismissalReason::userInitiated});
                                           if (weak) weak->deactivate();
                                       }},
                     UI::Alert::Action{QStringLiteral("Cancel"), UI::Alert::Role::cancel, {}}});
}

void TapToPayFlowController::registerCustomTipEntryObserver() {
    // Several presale screens share one observer; deactivate resets the flag so the next one
    // registers again.
    if (didRegisterNotifications_) return;
    didRegisterNotifications_ = true;
    customTipObservation_ = NotificationCenter::defaultCenter().addObserver(
        CustomTipEntryNotifications::show(), [this](const Notification&) { showCustomTipEntry(); });
}

void TapToPayFlowController::showCustomTipEntry() {
    UI::ViewController* top = topViewController();
    // With no top screen there is nothing to change.
    if (!top) return;
    // The back item is hidden and replaced by a back icon that also takes Escape;
    // hideCustomTipEntry puts the back item back.
    top->setHidesBackButton(true);
    auto* back = new BarButton(barIcon(BarSymbol::back, configuration_.style.colors.primaryColor),
                               QStringLiteral("hideCustomTipEntryButton"), [this] { hideCustomTipEntry(); });
    top->setLeftBarItems({back});
    top->setEscapeItem(back);
}

void TapToPayFlowController::hideCustomTipEntry() {
    if (UI::ViewController* top = topViewController()) {
        top->setHidesBackButton(false);
        top->setLeftBarItems({});
    }
    // Posted even when no screen is on top, so the tip entry is told to close in every case.
    NotificationCenter::defaultCenter().post(CustomTipEntryNotifications::hide());
}

void TapToPayFlowController::dismissCancellationSupport() {
    // The dismissal is tracked first. Then the flow goes to tips when they are enabled, and
    // otherwise resets the payment state with the flags true and false.
    viewEnvironment(*store_).tracker.track(AnalyticsEvents::CancellationSupportDismissal{});
    if (store_->state().isTipsEnabled) store_->send(Actions::ShowTips{});
    else store_->send(Actions::ResetPaymentState{true, false});
}

void TapToPayFlowController::dismissPostsale() {
    // The close is wrapped as Postsale, then TransactionDetails, then Done, so the store decides
    // what follows.
    store_->send(Actions::Postsale{Postsale::Actions::TransactionDetails{TransactionDetails::Actions::Done{}}});
}

} // namespace QM::Screens
