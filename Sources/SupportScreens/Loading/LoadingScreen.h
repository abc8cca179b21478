/*
 * Shows a flow's initial-load progress from a scoped store, templated on that flow's action type.
 * Both constructors store the store, set the tracker and then subscribe to the store's state
 * subject. Each state that arrives has its initialLoad converted by content into a
 * LoadingScreenContent, which goes to display. The screen only reads state and dispatches no
 * actions.
 */
#pragma once

#include <memory>

#include "Core/Overloaded.h"
#include "Core/Subject.h"
#include "SupportContent/LoadingScreenStore.h"
#include "SupportScreens/Loading/LoadingScreenView.h"
#include "SupportScreens/Namespace.h"

namespace QM::SupportScreens {

// The loading screen over a store scoped from a flow's store (LoadingScreenStore).
// It shows the store's loading state and redraws at each change; it sends nothing.
template <class Action>
class LoadingScreen : public LoadingScreenView {
public:
    using Types = LoadingScreenStore<Action>;
    using ViewState = typename Types::ViewState;
    using ViewAction = typename Types::ViewAction;
    using ViewEnvironment = typename Types::ViewEnvironment;
    using ViewStore = typename Types::ViewStore;

    // `tracker`: where the failure card's events go (the flow's analytics).
    explicit LoadingScreen(std::shared_ptr<ViewStore> store, Tracker tracker = {}, QWidget* parent = nullptr)
        : LoadingScreenView(parent), store_(std::move(store)) {
        // Set before observe() so the tracker is in place before any state reaches display.
        setTracker(std::move(tracker));
        observe();
    }
    LoadingScreen(std::shared_ptr<ViewStore> store, PackageSource source, std::shared_ptr<Clock> clock,
                  Tracker tracker = {}, QWidget* parent = nullptr)
        : LoadingScreenView(std::move(source), std::move(clock), parent), store_(std::move(store)) {
        setTracker(std::move(tracker));
        observe();
    }

    const std::shared_ptr<ViewStore>& store() const { return store_; }

    // Idle and Finished set only the kind and leave the other fields at their defaults. A loading
    // state copies its title, message, failure flag, progress and page-set key.
    static LoadingScreenContent content(const InitialLoad<Action>& initialLoad) {
        LoadingScreenContent out;
        std::visit(
            overloaded{
                [&](const typename InitialLoad<Action>::Idle&) { out.kind = LoadingScreenContent::Kind::idle; },
                [&](const typename InitialLoad<Action>::Finished&) { out.kind = LoadingScreenContent::Kind::finished; },
                [&](const typename InitialLoad<Action>::LoadingState& state) {
                    out.kind = LoadingScreenContent::Kind::loading;
                    out.title = state.title;
                    out.message = state.message;
                    out.isFailure = state.isFailure;
                    out.progress = state.progress;
                    out.pageSetKey = state.pageSetKey;
                }},
            initialLoad.kind);
        return out;
    }

private:
    void observe() {
        // The callback captures this; the subscription is held in subscription_, a member of the
        // screen.
        subscription_ =
            store_->stateSubject().subscribe([this](const ViewState& state) { display(content(state.initialLoad)); });
    }

    std::shared_ptr<ViewStore> store_;
    Subscription subscription_;
};

} // namespace QM::SupportScreens
