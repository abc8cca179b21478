/*
 * Shared fixtures for the charge-screen tests. ChargeFlow builds a TapToPay store whose reducer
 * records every action and writes a few of them back into state. That lets a test show a screen,
 * act on it, then read the actions with sent<Case>() and the state the screen sees. setState and
 * setProblems change the world outside the screen: the store's state, network reachability, reader
 * connection and an ongoing call. Analytics events are caught by name in `tracked`. enabledLogin
 * builds the stored login of an enabled merchant.
 */
#pragma once

#include <memory>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "Core/Overloaded.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Common/TapToPayStore.h"
#include "Harness/ScreenShots.h"
#include "UI/StyleSheet.h"

using namespace QM::Screens;

namespace QM::Test {

// A flow store whose reducer records every action and applies the few that the charge
// screens show back, as the domain would.
struct ChargeFlow {
    // Every action the reducer saw, in dispatch order, including the ones apply ignores.
    QList<TapToPay::Action> actions;
    // The names of the events tracked through the flow's analytics, in order.
    QStringList tracked;
    std::shared_ptr<Screens::TapToPayStore> store;
    // Declared before deviceStatus, because members are built in declaration order and
    // deviceStatus is built from `calls`.
    std::shared_ptr<CallObserver> calls = std::make_shared<CallObserver>();
    DeviceStatus deviceStatus{calls, false};

    explicit ChargeFlow(TapToPay::State initial = {}) {
        TapToPay::Environment environment;
        environment.defaults = Defaults::inMemory();
        AnalyticsClient::Configuration analytics;
        // Keeps lifecycle events out of `tracked`, so it holds only the events the flow sends.
        analytics.trackApplicationLifecycleEvents = false;
        // Keeps everything after the first ": " of each log line, which is the event's name.
        analytics.log = [this](const QString& line) { tracked << line.section(QStringLiteral(": "), 1); };
        environment.analytics =
            AnalyticsService::live(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(analytics)));
        store = Screens::TapToPayStore::make(
            std::move(initial),
            Reducer<TapToPay::State, TapToPay::Action, TapToPay::Environment>(
                [this](TapToPay::State& state, const TapToPay::Action& action, TapToPay::Environment&) {
                    actions << action;
                    apply(state, action);
                    // No effect is returned, so the store never runs any follow-up work.
                    return std::optional<Effect<TapToPay::Action>>();
                }),
            std::move(environment));
    }

    // Only these actions change state. Every other case falls to the generic lambda and is
    // recorded but not applied. ResetPaymentState clears only the custom tip input here.
    static void apply(TapToPay::State& state, const TapToPay::Action& action) {
        using namespace TapToPay::Actions;
        std::visit(
            overloaded{[&](const PaymentAmountInput& a) { state.paymentAmountInput = a.amount; },
                       [&](const CustomTipAmountInput& a) { state.customTipAmountInput = a.amount; },
                       [&](const EnableTips& a) { state.isTipsEnabled = a.isEnabled; },
                       [&](const EnableSalesTax& a) { state.isSalesTaxEnabled = a.isEnabled; },
                       [&](const SetTaxRate& a) { state.taxRate = a.rate; },
                       [&](const ShowTransactionDeclined& a) { state.isShowingTransactionDeclined = a.isShowing; },
                       [&](const ResetPaymentState&) { state.customTipAmountInput = PaymentAmount::empty(); },
                       [&](const TipsAlertShown&) { state.hasShownTipsAlert = true; }, [](const auto&) {}},
            action);
    }

    // The actions of the given case, in order.
    template <class Case>
    QList<Case> sent() const {
        QList<Case> out;
        for (const auto& action : actions)
            if (const auto* a = std::get_if<Case>(&action)) out << *a;
        return out;
    }

    // Changes the state as the domain would, outside any action of the screen.
    void setState(const std::function<void(TapToPay::State&)>& change) {
        // The value is changed in place and only then published, so subscribers see the new state
        // without any action going through the reducer.
        auto& subject = store->stateSubject();
        change(subject.mutableValue());
        subject.publish();
    }

    // Each flag is set on every call, so a call with all false also clears problems left by an
    // earlier one.
    void setProblems(bool noConnection, bool readerDisconnected, bool call) {
        deviceStatus.reachabilityChanged(noConnection ? DeviceStatus::Connection::none
                                                      : DeviceStatus::Connection::wifi);
        if (readerDisconnected) deviceStatus.deviceDidDisconnect();
        else deviceStatus.deviceDidConnect(std::nullopt, std::nullopt, std::nullopt);
        calls->update(Call{callID, false, call, !call});
        // Lets queued notifications from the updates above reach the screens before the test
        // checks them.
        QApplication::processEvents();
    }

    // One id per flow, so each update in setProblems refers to the same call.
    QUuid callID = QUuid::createUuid();
};

} // namespace QM::Test

namespace QM::Test {

// A stored login of an enabled merchant with the given tip percentages.
inline Loadable<LoginResponse, APIError> enabledLogin(bool isAdmin, QList<TipPercentage> tips = {}) {
    Status::Enabled enabled;
    enabled.user.isAdmin = isAdmin;
    LoginResponse::LoginStatus::Success success;
    success.accessToken = QStringLiteral("token");
    success.status = Status{enabled};
    LoginSettings settings;
    settings.tipSettings.tipPercentages = std::move(tips);
    success.settings = settings;
    LoginResponse login;
    login.status.value = success;
    // Wraps the login as a loaded value, the form a screen reads from stored state.
    return Loadable<LoginResponse, APIError>::loaded(Loaded<LoginResponse, APIError>::loaded(login));
}

} // namespace QM::Test
