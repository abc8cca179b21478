/*
 * Shows a link article's web page over the whole screen. The constructor asks the process-wide
 * maker, set through setWebViewFactory, for a page. When no maker is set or it returns null, a
 * scrolling card stands in, with the title, the address and an "Open in browser" action. A close
 * button floats near the top right corner and dismisses the view. The viewed-screen timer records
 * each appearance and reports at each disappearance.
 */
#include "SupportScreens/Article/LinkArticleView.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "SupportScreens/Common/MessageActionView.h"
#include "SupportScreens/Namespace.h"
#include "UI/URLOpener.h"

namespace QM::SupportScreens {

namespace {
// A function-local static, so one maker serves every view built after it is set; views already
// built keep the page they got.
LinkArticleView::WebViewFactory& factory() {
    static LinkArticleView::WebViewFactory instance;
    return instance;
}
} // namespace

void LinkArticleView::setWebViewFactory(WebViewFactory f) { factory() = std::move(f); }

LinkArticleView::LinkArticleView(Article article, std::shared_ptr<Clock> clock, Tracker tracker, QWidget* parent)
    : UI::ViewController(parent), article_(std::move(article)),
      timer_(TrackedScreen::supportArticle(article_.id), std::move(clock), std::move(tracker)) {
    setObjectName(QStringLiteral("linkArticleView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QUrl url = article_.url.value;
    // An empty std::function is tested first, since calling it would throw std::bad_function_call;
    // the maker gets this view as the page's parent.
    QWidget* page = factory() ? factory()(url, this) : nullptr;
    if (!page) {
        // The card scrolls, so that a title too long for the window shows whole.
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(new MessageActionView(
            article_.title, url.toString(), MessageActionView::SourceDomain::webFeature,
            MessageActionView::Action{tr("Open in browser"), [url] { UI::URLOpener::openLink(url); }}, std::nullopt,
            std::nullopt, scroll));
        page = scroll;
    }
    layout->addWidget(page);
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(44, 44);
    close->setStyleSheet(
        QStringLiteral("QPushButton { color: #636366; background: #e5e5ea; border-radius: 22px; font-size: 18px; }"));
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    close_ = close;
}

void LinkArticleView::resizeEvent(QResizeEvent* event) {
    UI::ViewController::resizeEvent(event);
    // Placed 10 points in from the window's top right corner, with no column margin; for example,
    // width 800 gives x = 800 - 44 - 10 = 746. raise keeps it above the page, which was added
    // before it.
    close_->move(width() - close_->width() - 10, 10);
    close_->raise();
}

void LinkArticleView::viewDidAppear() { timer_.recordAppearance(); }
void LinkArticleView::viewDidDisappear() { timer_.trackViewedScreen(); }

} // namespace QM::SupportScreens
