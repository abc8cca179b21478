#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "Screens/Namespace.h"
#include "Screens/Web/WebViewState.h"
#include "SupportScreens/Common/Tracker.h"

class QProgressBar;
class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace QM::Screens::Web {

// One page in a web view that keeps nothing between uses, with a thin progress bar along its
// top while the page loads and the kit's message card when the page fails ("Try Again" loads
// the first page again). A link the user taps opens outside the kit; a page's own script,
// forms and redirects navigate inside it. The web view is made when the page is first shown.
class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QUrl initialURL, QWidget* parent = nullptr);
    ~WebView() override;

    const LoadingState& state() const { return state_; }
    QWebEngineView* webView() const;

    // The page's events (the web engine's signals arrive here).
    void setState(LoadingState state);
    // Where the failure card's events go.
    void setTracker(Tracker tracker) { tracker_ = std::move(tracker); }

    // Only a navigation that did not get a page fails: a page the server answered with an
    // error status (404, 500) still shows, and a load the kit itself turned away is none.
    static bool isNavigationFailure(const QWebEngineLoadingInfo& info);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeWebContent();
    void showFailure();
    void tryAgain();

    QUrl initialURL_;
    LoadingState state_;
    QStackedLayout* layout_ = nullptr;
    // Guarded: the kit ends its pages and their views as the application quits.
    QPointer<QWebEngineView> webView_;
    QProgressBar* progress_ = nullptr;
    QWidget* failure_ = nullptr;
    // The kit ended the page (the application or the process is ending): an end, not a failure,
    // and no page is made again.
    bool ended_ = false;
    Tracker tracker_;
};

} // namespace QM::Screens::Web
