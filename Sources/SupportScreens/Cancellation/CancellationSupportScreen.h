#pragma once

#include <functional>
#include <memory>

#include "Core/Clock.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"
#include "SupportScreens/PageSet/PageSetView.h"
#include "UI/ViewController.h"

namespace QM::SupportScreens {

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
                              PageSetView::PackageSource source, QWidget* parent = nullptr);

    // Over the view store it is handed, scoped from the flow's: the screen keeps it, sends it the two
    // actions and tracks the taps with `tracker`.
    template <class Store, class Action>
    static CancellationSupportScreen* over(std::shared_ptr<Store> store, Action tryAgain, Action openManualCardEntry,
                                           Tracker tracker) {
        return new CancellationSupportScreen(
            Actions{[store, tryAgain] { store->send(tryAgain); },
                    [store, openManualCardEntry] { store->send(openManualCardEntry); }},
            std::move(tracker));
    }

private:
    void build(std::shared_ptr<Clock> clock, PageSetView::PackageSource source);
    Actions actions_;
    Tracker tracker_;
};

} // namespace QM::SupportScreens
