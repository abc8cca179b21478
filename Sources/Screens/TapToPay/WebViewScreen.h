#pragma once

#include "Architecture/Navigation/Navigation.h"
#include "Screens/Namespace.h"
#include "SupportScreens/Common/Tracker.h"
#include "UI/ViewController.h"

namespace QM::Screens {

// A web page inside the flow; the page's title is shown nowhere.
class WebViewScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit WebViewScreen(const Navigation::WebViewState& state, Tracker tracker = {}, QWidget* parent = nullptr);
};

} // namespace QM::Screens
