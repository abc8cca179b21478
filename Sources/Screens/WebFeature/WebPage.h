/*
 * Hands each navigation request to a function given at construction, so the owning controller
 * accepts or refuses it.
 */
#pragma once

#include <functional>

#include "Screens/Namespace.h"
#include "Screens/Web/ConsolePage.h"

namespace QM::Screens {

// A page whose navigation decisions belong to its controller.
class WebPage : public Web::ConsolePage {
    Q_OBJECT
public:
    using Decider = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    WebPage(QWebEngineProfile* profile, Decider decider, QObject* parent = nullptr)
        : Web::ConsolePage(profile, parent), decider_(std::move(decider)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        // With no decider every request is accepted; false from the decider stops the navigation.
        return decider_ ? decider_(url, type, isMainFrame) : true;
    }

private:
    Decider decider_;
};

} // namespace QM::Screens
