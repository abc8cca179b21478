#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "API/Models/LoginResponse.h"
#include "Core/Subject.h"
#include "SupportScreens/Common/Tracker.h"
#include "UI/ViewController.h"

class QVBoxLayout;

namespace QM::DiagnosticsAndLogs {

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

        // Over a flow's store: `login` picks the login response from the flow's state.
        template <class Store, class State>
        static Source over(std::shared_ptr<Store> store,
                           std::function<std::optional<LoginResponse>(const State&)> login, Tracker tracker = {}) {
            std::weak_ptr<Store> weak = store;
            return Source{[weak, login]() -> std::optional<LoginResponse> {
                              auto s = weak.lock();
                              return s ? login(s->state()) : std::nullopt;
                          },
                          [weak](std::function<void()> changed) {
                              auto s = weak.lock();
                              return s ? s->objectWillChange().subscribe([changed] { changed(); }) : Subscription();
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

} // namespace QM::DiagnosticsAndLogs
