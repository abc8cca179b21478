#pragma once

#include <functional>
#include <memory>
#include <variant>

#include <QString>

#include "Core/Loadable.h"
#include "Core/Store.h"
#include "SupportContent/Namespace.h"

namespace QM::SupportContent {

// The store types of a flow's loading screen, generic over the flow's action.
// A flow scopes its store to these (see `scopeFrom`); the screen itself lives above.
template <class Action>
struct LoadingScreenStore {
    struct ViewState {
        InitialLoad<Action> initialLoad;
        friend bool operator==(const ViewState&, const ViewState&) = default;
    };

    struct PerformParentAction {
        Action action;
        friend bool operator==(const PerformParentAction&, const PerformParentAction&) = default;
    };
    using ViewAction = std::variant<PerformParentAction>;

    struct ViewEnvironment {};

    using ViewStore = Store<ViewState, ViewAction, ViewEnvironment>;

    // "performParentAction(<the parent action's description>)".
    static QString description(const ViewAction& action, const std::function<QString(const Action&)>& describeParent) {
        return QStringLiteral("performParentAction(") + describeParent(std::get<PerformParentAction>(action).action) +
               QStringLiteral(")");
    }

    // A child of `parent` that follows the parent's loading state and hands
    // `performParentAction` to it.
    template <class S, class E>
    static std::shared_ptr<ViewStore> scopeFrom(const std::shared_ptr<Store<S, Action, E>>& parent,
                                                std::function<InitialLoad<Action>(const S&)> initialLoad) {
        return parent->template scope<ViewState, ViewAction, ViewEnvironment>(
            [initialLoad](const S& state) { return ViewState{initialLoad(state)}; },
            [](const ViewAction& action) { return std::get<PerformParentAction>(action).action; }, ViewEnvironment{});
    }
};

} // namespace QM::SupportContent
