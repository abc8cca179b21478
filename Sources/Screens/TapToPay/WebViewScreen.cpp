#include "Screens/TapToPay/WebViewScreen.h"

#include <QVBoxLayout>

#include "Screens/Web/WebView.h"

namespace QM::Screens {

WebViewScreen::WebViewScreen(const Navigation::WebViewState& state, QWidget* parent) : UI::ViewController(parent) {
    setObjectName(QStringLiteral("webViewScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Web::WebView(state.url, this));
}

} // namespace QM::Screens
