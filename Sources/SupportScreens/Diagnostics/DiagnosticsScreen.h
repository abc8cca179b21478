#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "API/Models/LoginResponse.h"
#include "Core/Subject.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QVBoxLayout;

namespace QM::SupportScreens::DiagnosticsAndLogs {

// The page support staff ask for: device, kit version, who is signed in with which
// processor, a live reachability mark per service host, and the log viewers.
class DiagnosticsScreen : public UI::ViewController {
    Q_OBJECT
public:
    // Where the signed-in merchant comes from: the flow's login and its changes.
    struct Source {
        std::function<std::optional<LoginResponse>()> login;
        std::function<Subscription(std::function<void()>)> observe;
        // The flow's analytics: the merchant's identity shown, and where the support screens' events go.
        Tracker tracker;

        // Over the view store it is handed, scoped from the flow's, which it keeps: `login` picks the
        // login response from its state.
        template <class Store, class State>
        static Source over(std::shared_ptr<Store> store,
                           std::function<std::optional<LoginResponse>(const State&)> login, Tracker tracker = {}) {
            return Source{[store, login]() -> std::optional<LoginResponse> { return login(store->state()); },
                          [store](std::function<void()> changed) {
                              return store->objectWillChange().subscribe([changed] { changed(); });
                          },
                          std::move(tracker)};
        }
    };

    explicit DiagnosticsScreen(Source source = {}, QWidget* parent = nullptr);

    // The caption of a reader log file: its name without the host app's bundle id, trimmed.
    static QString fileCaption(const QUrl& file, const QString& bundleID);

private:
    void refresh();
    QWidget* infoRow(const QString& title, const QString& detail);

    Source source_;
    Subscription subscription_;
    QVBoxLayout* infoSections_ = nullptr;
    QVBoxLayout* logs_ = nullptr;
    bool refreshQueued_ = false;
};

} // namespace QM::SupportScreens::DiagnosticsAndLogs
