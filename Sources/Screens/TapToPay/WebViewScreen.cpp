/*
 * Fills the screen with one web page for the state's URL and hands the page the tracker it was
 * given.
 */
#include "Screens/TapToPay/WebViewScreen.h"

#include <QVBoxLayout>

#include "Screens/Namespace.h"
#include "Screens/Web/WebView.h"

namespace QM::Screens {

WebViewScreen::WebViewScreen(const Navigation::WebViewState& state, Tracker tracker, QWidget* parent)
    : UI::ViewController(parent) {
    setObjectName(QStringLiteral("webViewScreen"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the page covers the whole screen.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new Web::WebView(state.url, this);
    page->setTracker(std::move(tracker));
    layout->addWidget(page);
}

} // namespace QM::Screens
