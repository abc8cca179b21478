/*
 * Maps each navigation configuration kind to a newly made screen widget, giving each screen a
 * store scoped from the flow's store to the state and actions it uses. Screens over an optional
 * part of the state go through optionalScoped with a child store and a builder, while the postsale
 * sheet checks its part itself before building. makeScreenViewController wraps the result in a
 * ScreenViewController that carries the same configuration, then applies the host's style. A kind
 * that matches no case leaves the switch and gets a PendingScreen naming it.
 */
#include "Screens/TapToPay/ScreenFactory.h"

#include "Screens/Charge/PostsaleScreen.h"
#include "Screens/Charge/PresaleScreen.h"
#include "Screens/Charge/SettingsScreen.h"
#include "Screens/Charge/TipsScreen.h"
#include "Screens/Common/OptionalScoped.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/ManualCardEntry/ManualCardProcessingScreen.h"
#include "Screens/Namespace.h"
#include "Screens/TapToPay/CancellationSupportViewStore.h"
#include "Screens/TapToPay/DeclinedScreen.h"
#include "Screens/TapToPay/ManualCardEntryErrorScreen.h"
#include "Screens/TapToPay/NotEnabledScreen.h"
#include "Screens/TapToPay/OnboardingEducationScreen.h"
#include "Screens/TapToPay/OnboardingWaitScreen.h"
#include "Screens/TapToPay/TapToPayReadyScreen.h"
#include "Screens/TapToPay/PendingScreen.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/TapToPay/StartingScreen.h"
#include "Screens/TapToPay/SupportHelp.h"
#include "Screens/TapToPay/TapToPayScreen.h"
#include "Screens/TapToPay/WebViewScreen.h"
#include "Screens/Transactions/TransactionDetailsScreen.h"
#include "Screens/Transactions/TransactionSummaryScreen.h"
#include "Screens/Transactions/TransactionsScreen.h"
#include "SupportScreens/Cancellation/CancellationSupportScreen.h"
#include "SupportScreens/Home/SupportHomeScreen.h"
#include "SupportScreens/Loading/LoadingScreen.h"
#include "UI/StyleSheet.h"

namespace QM::Screens {

namespace {
using Kind = Navigation::Configuration::Kind;
using TapToPay::Action;
namespace Actions = TapToPay::Actions;

// A screen over an optional part of the flow's state, embedded back by `embed`.
template <class S, class A>
QWidget* optionalScreen(const TapToPayStorePtr& store, std::optional<S> TapToPay::State::*part,
                        std::function<Action(const A&)> embed,
                        std::function<QWidget*(std::shared_ptr<Store<S, A, TapToPay::Environment>>)> screen) {
    // The child store sees the optional member that part points to and turns its actions into flow
    // actions through embed. For transactionDetails, for example, each TransactionDetails action
    // is wrapped in Actions::TransactionDetails.
    auto child = store->scope<std::optional<S>, A>(part, std::move(embed));
    return optionalScoped<S, A, TapToPay::Environment>(child, screen);
}

// The region a receipt's phone number typed without its prefix is read in.
QString receiptRegion(const Configuration& hostConfiguration) {
    // Reads the host configuration's text-receipt region through EmailOrPhoneInput.
    return EmailOrPhoneInput::region(hostConfiguration.textReceiptRegion);
}

} // namespace

QWidget* makeScreen(const Navigation::Configuration& configuration, const TapToPayStorePtr& store,
                    const Configuration& hostConfiguration) {
    // A reference into the host configuration, handed to the screens below as they are
    // constructed.
    const Style& style = hostConfiguration.style;
    switch (configuration.kind) {
    case Kind::start: return new StartingScreen(StartingViewStore::scope(store));
    case Kind::loading:
        // The loading screen's state is the flow's initialLoad, picked out by the lambda; its
        // tracker comes from the flow's view environment.
        return new LoadingScreen<Action>(LoadingScreenStore<Action>::scopeFrom<TapToPay::State, TapToPay::Environment>(
                                             store, [](const TapToPay::State& state) { return state.initialLoad; }),
                                         viewEnvironment(*store).tracker);
    case Kind::transactionDeclined: return new DeclinedScreen(DeclinedViewStore::scope(store));
    case Kind::tapToPay: return new TapToPayScreen(TapToPayViewStore::scope(store));
    // Built with nothing from the flow: no store and no tracker.
    case Kind::manualCardEntryError: return new ManualCardEntryErrorScreen();
    case Kind::support:
        // Uses the same diagnostics source as the help buttons, but the home screen is made
        // directly for the stack here instead of through makeModal.
        return new SupportScreens::SupportHomeScreen(diagnosticsSource(OnboardingViewStore::scope(store)), false);
    case Kind::cancellationSupport: {
        using ViewAction = CancellationSupportViewStore::ViewAction;
        auto view = CancellationSupportViewStore::scope(store);
        // Both the try-again and the manual-entry actions are made here as values and handed over,
        // together with the scoped view store's tracker.
        return CancellationSupportScreen::over(view, ViewAction{Actions::CancellationSupportTryAgain{}},
                                               ViewAction{Actions::CancellationSupportOpenManualCardEntry{}},
                                               view->environment().tracker);
    }
    case Kind::postsale: {
        // Like the optional screens, the sheet needs its part of the flow as it is made.
        if (!store->state().postsaleState) return unwrappingFailureView();
        // The region is read once and copied into the details builder, so the builder does not
        // keep the host configuration.
        const QString region = receiptRegion(hostConfiguration);
        return new PostsaleScreen(
            PostsaleViewStore::scope(store),
            [region](const std::shared_ptr<PostsaleViewStore::DetailsStore>& details, QWidget* parent) {
                return optionalScoped<TransactionDetails::State, TransactionDetails::Action, ViewEnvironment>(
                    details, [&](std::shared_ptr<TransactionSummaryViewStore::Store> summary) -> QWidget* {
                        return new TransactionSummaryScreen(
                            std::move(summary), TransactionSummaryViewStore::Configuration::success, region, parent);
                    });
            });
    }
    case Kind::transactionDetails:
        return optionalScreen<TransactionDetails::State, TransactionDetails::Action>(
            store, &TapToPay::State::selectedTransaction,
            [](const TransactionDetails::Action& a) { return Action{Actions::TransactionDetails{a}}; },
            [region = receiptRegion(hostConfiguration), environment = viewEnvironment(*store)](auto details) {
                return new TransactionDetailsScreen(TransactionSummaryViewStore::scope(details, environment), region);
            });
    case Kind::waitingForPaymentEnablement:
        return new OnboardingWaitScreen(OnboardingWaitScreen::Kind::paymentEnablement,
                                        OnboardingViewStore::scope(store), style);
    // The same screen class as payment enablement; only the kind differs, and it picks the texts
    // and the tracked screen.
    case Kind::waitingForApprovalForTapToPay:
        return new OnboardingWaitScreen(OnboardingWaitScreen::Kind::approvalForTapToPay,
                                        OnboardingViewStore::scope(store), style);
    case Kind::firstTimeSetup: return new TapToPayReadyScreen(OnboardingViewStore::scope(store), style);
    case Kind::cardEducation: return new OnboardingEducationScreen(OnboardingEducationScreen::Kind::cardPay);
    case Kind::phoneEducation: return new OnboardingEducationScreen(OnboardingEducationScreen::Kind::phonePay);
    case Kind::notEnabled: return new NotEnabledScreen(OnboardingViewStore::scope(store), style);
    case Kind::webview:
        // When the configuration carries no web view state, a default-built one is used.
        return new WebViewScreen(configuration.webView.value_or(Navigation::WebViewState{}),
                                 viewEnvironment(*store).tracker);
    case Kind::presale:
        return new PresaleScreen(PresaleViewStore::scope(store),
                                 [declined = DeclinedViewStore::scope(store)]() -> UI::ViewController* {
                                     return new DeclinedScreen(declined);
                                 });
    case Kind::settings: return new SettingsScreen(SettingsViewStore::scope(store));
    case Kind::transactions: return new TransactionsScreen(TransactionsViewStore::scope(store), style);
    case Kind::tips: return new TipsScreen(TipsViewStore::scope(store));
    case Kind::manualCardEntry: return new ManualCardEntryScreen(ManualCardEntryViewStore::scope(store));
    case Kind::manualCardProcessor: return new ManualCardProcessingScreen(ManualCardProcessingViewStore::scope(store));
    }
    // Reached only when configuration.kind matches none of the cases above.
    return new PendingScreen(configuration.description());
}

ScreenViewController* makeScreenViewController(const Navigation::Configuration& configuration,
                                               const TapToPayStorePtr& store, const Configuration& hostConfiguration) {
    auto* controller = new ScreenViewController(configuration, makeScreen(configuration, store, hostConfiguration));
    // The style is applied after the screen is placed inside the controller, so it reaches both
    // the controller and the screen.
    UI::StyleSheet::apply(controller, hostConfiguration.style);
    return controller;
}

} // namespace QM::Screens
