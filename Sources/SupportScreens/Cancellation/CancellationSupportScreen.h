#pragma once

#include <functional>
#include <memory>

#include "Core/Clock.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/PageSet/PageSetView.h"
#include "UI/ViewController.h"

namespace QM {

// After a cancelled card read: the "cancellation" page set and two choices. Each tap is
// tracked first, then handed to the flow (which sends its domain's action).
class CancellationSupportScreen : public UI::ViewController {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> tryAgain;            // sends cancellationSupportTryAgain
        std::function<void()> openManualCardEntry; // sends cancellationSupportOpenManualCardEntry
    };

    CancellationSupportScreen(Actions actions, Tracker tracker, QWidget* parent = nullptr);
    CancellationSupportScreen(Actions actions, Tracker tracker, std::shared_ptr<Clock> clock,
                              Support::PageSetView::PackageSource source, QWidget* parent = nullptr);

    // Over a flow's store: the two actions are sent to it, the taps tracked by `tracker`.
    template <class Store, class Action>
    static CancellationSupportScreen* over(std::shared_ptr<Store> store, Action tryAgain, Action openManualCardEntry,
                                           Tracker tracker) {
        std::weak_ptr<Store> weak = store; // the flow owns its store
        return new CancellationSupportScreen(Actions{[weak, tryAgain] {
                                                         if (auto s = weak.lock()) s->send(tryAgain);
                                                     },
                                                     [weak, openManualCardEntry] {
                                                         if (auto s = weak.lock()) s->send(openManualCardEntry);
                                                     }},
                                             std::move(tracker));
    }

private:
    void build(std::shared_ptr<Clock> clock, Support::PageSetView::PackageSource source);
    Actions actions_;
    Tracker tracker_;
};

} // namespace QM
