#pragma once

#include <QCoreApplication>
#include <QNetworkInformation>

#include "Core/Clock.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Common/TapToPayStore.h"
#include "SupportScreens/ScreenTestSupport.h"

using namespace QM::Screens;

namespace QM::Test {

using namespace QM::Architecture::TapToPay;
using Kind = Navigation::Configuration::Kind;

// This machine's own network is not the test's business: the process-wide device status
// (which the flow's bar items follow) takes its first reading of it, stops following it,
// and reads Wi-Fi until a test says otherwise.
inline void ignoreTheMachinesNetwork() {
    auto& status = Processors::DeviceStatus::shared();
    QCoreApplication::processEvents();
    if (auto* information = QNetworkInformation::instance())
        QObject::disconnect(information, nullptr, &status, nullptr);
    status.reachabilityChanged(Processors::DeviceStatus::Connection::wifi);
}

// A flow store whose reducer records every action and does only what a screen test needs:
// it stores a synchronised navigation. Tests shape the state through `state()`.
struct RecordingFlow {
    QList<Action> actions;
    Screens::TapToPayStorePtr store;

    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    // What a test lets the domain answer to an action, after it is recorded.
    std::function<std::optional<Effect<Action>>(State&, const Action&)> answer;

    explicit RecordingFlow(State initial = State::initial(false)) {
        Environment environment;
        environment.clock = clock;
        // The screens' events go to the kit's wrapper, whose notifications the tests read.
        environment.analytics = AnalyticsService::liveShared();
        store = Screens::TapToPayStore::make(
            std::move(initial),
            Reducer<State, Action, Environment>([this](State& state, const Action& action, Environment&) {
                actions.append(action);
                if (const auto* sync = std::get_if<Actions::SynchronizeNavigation>(&action))
                    state.navigation = sync->navigation;
                return answer ? answer(state, action) : std::optional<Effect<Action>>();
            }),
            std::move(environment));
    }

    // Changes the state as a reducer would, publishing it.
    void change(const std::function<void(State&)>& edit) {
        store->objectWillChange().send();
        edit(store->stateSubject().mutableValue());
        store->stateSubject().publish();
    }
    void navigate(Navigation navigation) {
        change([&](State& state) { state.navigation = std::move(navigation); });
    }
    QStringList sent() const {
        QStringList out;
        for (const auto& action : actions) out << description(action);
        return out;
    }
};

inline Navigation::Configuration screen(Kind kind) { return Navigation::Configuration::of(kind); }

} // namespace QM::Test
