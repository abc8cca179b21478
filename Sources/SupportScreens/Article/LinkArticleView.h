#pragma once

#include <functional>
#include <memory>

#include "Core/Clock.h"
#include "SupportContent/Article.h"
#include "SupportScreens/Common/ViewedScreenTimer.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::SupportScreens {

// A link article: its web page over the whole screen with a close button. The web
// view comes from the web features, which register their maker here; without one the
// page is offered to the system browser.
class LinkArticleView : public UI::ViewController {
    Q_OBJECT
public:
    using WebViewFactory = std::function<QWidget*(const QUrl& url, QWidget* parent)>;
    static void setWebViewFactory(WebViewFactory factory);

    LinkArticleView(Article article, std::shared_ptr<Clock> clock = SystemClock::shared(), Tracker tracker = {},
                    QWidget* parent = nullptr);

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Article article_;
    ViewedScreenTimer timer_;
    QWidget* close_ = nullptr;
};

} // namespace QM::SupportScreens
