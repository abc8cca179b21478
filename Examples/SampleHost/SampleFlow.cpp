/*
 * Hosts one tap-to-pay flow inside a widget and lets a person drive it with buttons. The
 * constructor assembles the store's environment: a stubbed API whose login always succeeds, a
 * simulated card reader, the processors, and callbacks for dismissal and opening URLs. It then
 * builds the store from the initial state and the logging reducer. The loading screen is scoped to
 * the state's initialLoad part, every state change rewrites the status label, and every
 * notification except user activity is appended to the action log. The button slots only send
 * actions, so the reducer decides what the flow does next.
 */
#include "SampleFlow.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include <Quillmark/Quillmark.h>

#include "API/QuillmarkAPI.h"
#include "Architecture/Analytics/Analytics.h"
#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Processors/Fiserv/Fiserv.h"
#include "Processors/TriPOS/TriPOS.h"
#include "ProximityReader/PaymentSession/PaymentSession.h"
#include "SupportContent/LoadingScreenStore.h"
#include "SupportScreens/Loading/LoadingScreen.h"

using namespace QM;
using namespace QM::TapToPay;

SampleFlow::SampleFlow(QWidget* parent) : QWidget(parent) {
    // The flow's assembly, in the kit's order: analytics, client, defaults, readers, store.
    Analytics::shared().reset();
    // The same staging mode is handed to the API and to both processors, so they target one
    // environment.
    const Mode mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging);
    Log::shared().log(QStringLiteral("*** Starting with mode: ") + mode.description(), Log::Severity::info);
    // Answers come from the success stubs, and the login callback succeeds at once with a fixed
    // token for any reason.
    auto api = QuillmarkAPI::make(QStringLiteral("sample-subscription-key"), mode,
                                  ResponseProvider::stubs(Stubs::successes()), false, std::nullopt,
                                  [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
                                      co_return Result<LoginCredential, QString>::success(LoginCredential{"sample-host-token"});
                                  });
    Environment environment;
    environment.api = api;
    environment.defaults = Defaults::standard(QStringLiteral("co.quillmark.tapToPay."));
    // A new UUID string without braces identifies the reader each time a SampleFlow is built.
    environment.paymentSession = std::make_shared<PaymentSession>(
        std::make_shared<PaymentCardReader>(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                            PaymentCardReader::flowPreparationFailures()),
        Analytics::processorAnalytics());
    environment.triPOS = std::make_shared<TriPOS>(mode, Analytics::processorAnalytics());
    environment.fiserv = std::make_shared<Fiserv>(mode);
    // Shows the dismissal reason in the status label. The next state change replaces it, because
    // show rewrites the same label.
    environment.dismiss = [this](DismissalReason reason) {
        status_->setText(QStringLiteral("Closed: ") + description(reason));
    };
    environment.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Read before the store is made because it decides both the initial state and whether a login
    // is sent at the end of the constructor.
    const bool launchedBefore = environment.defaults->isPreviouslyLaunched();
    store_ = FlowStore::make(State::initial(launchedBefore), loggingActions(reducer()), std::move(environment));

    // The loading screen sees only State::initialLoad, through a store scoped from the flow store.
    auto* loading = new LoadingScreen<Action>(
        LoadingScreenStore<Action>::scopeFrom<State, Environment>(store_, [](const State& s) { return s.initialLoad; }));
    loading->setObjectName(QStringLiteral("sampleLoadingScreen"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("sampleFlowStatus"));
    status_->setWordWrap(true);
    actions_ = new QPlainTextEdit;
    actions_->setReadOnly(true);
    // Keeps the last 200 action names and drops older lines as new ones arrive.
    actions_->setMaximumBlockCount(200);
    actions_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* startButton = new QPushButton(QStringLiteral("Start"));
    auto* chargeButton = new QPushButton(QStringLiteral("Charge $12.34"));
    auto* nextButton = new QPushButton(QStringLiteral("Next"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"));
    connect(nextButton, &QPushButton::clicked, this, &SampleFlow::next);
    connect(startButton, &QPushButton::clicked, this, &SampleFlow::start);
    connect(chargeButton, &QPushButton::clicked, this, &SampleFlow::charge);
    connect(closeButton, &QPushButton::clicked, this, &SampleFlow::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(chargeButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    // Stretch factors 3 and 2 split spare height between the loading screen and the action log.
    // The label and buttons keep their natural size.
    layout->addWidget(loading, 3);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    layout->addWidget(actions_, 2);

    // The action logger posts every action's name; the host sees them like this.
    actionSubscription_ = NotificationCenter::defaultCenter().addObserver({}, [this](const Notification& n) {
        // User-activity notifications are left out, so the log lists action names only.
        if (n.name != Notifications::userActivity()) actions_->appendPlainText(n.name);
    });
    // Kept in a member like actionSubscription_, which ties both subscriptions to this widget.
    stateSubscription_ = store_->statePublisher().subscribe([this](const State& state) { show(state); });
    // Only a device launched before logs in straight away. On a first launch nothing is sent until
    // Start.
    if (launchedBefore) store_->send(Actions::PerformLogin{LoginReason::first});
}

void SampleFlow::start() { store_->send(Actions::Start{}); }

void SampleFlow::charge() {
    // Sent in this order: the amount 12.34, then the transaction type, then no tip.
    store_->send(Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
    store_->send(Actions::SetTransactionType{TransactionType::tapToPay});
    // As a merchant who picks "No tip" on the tips screen, which goes on to the charge.
    store_->send(Actions::SetTipAmount{TipAmount::none()});
}

void SampleFlow::next() {
    // What the onboarding screens send when the merchant goes on.
    using Kind = Navigation::Configuration::Kind;
    const auto& navigation = store_->state().navigation;
    // Card education is checked first, so it advances to phone education even when both are in the
    // navigation. With neither present, Next sends nothing.
    if (navigation.contains(Kind::cardEducation)) store_->send(Actions::PhoneEducation{});
    else if (navigation.contains(Kind::phoneEducation)) store_->send(Actions::FirstTimeSetup{});
}

// Reports the close as the user's own, and the dismiss callback then shows that reason.
void SampleFlow::close() { store_->send(Actions::CloseTapToPay{DismissalReason::userInitiated}); }

void SampleFlow::show(const State& state) {
    status_->setText(QStringLiteral("Screen: ") + state.navigation.description());
}
