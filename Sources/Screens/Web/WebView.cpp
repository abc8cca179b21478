#include "Screens/Web/WebView.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <Quillmark/QM.h>

#include "Screens/Namespace.h"
#include "Screens/Web/LinkHandOver.h"
#include "Screens/Web/PageView.h"
#include "Screens/WebFeature/WebPage.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Common/MessageActionView.h"
#include "UI/StyleSheet.h"

namespace QM::Screens::Web {

WebView::WebView(QUrl initialURL, QWidget* parent) : QWidget(parent), initialURL_(std::move(initialURL)) {
    setObjectName(QStringLiteral("webView"));
    layout_ = new QStackedLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("webViewProgress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    UI::StyleSheet::styleWorkingProgress(progress_);
    progress_->hide();
}

WebView::~WebView() {
    // The view and its page go with this widget, after it: they tell it nothing on their way.
    if (!webView_) return;
    if (QWebEnginePage* page = webView_->page()) disconnect(page, nullptr, this, nullptr);
    disconnect(webView_, nullptr, this, nullptr);
}

QWebEngineView* WebView::webView() const { return webView_.data(); }

void WebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!webView_ && !state_.isError() && !ended_) makeWebContent();
}

void WebView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    progress_->setGeometry(0, 0, width(), progress_->sizeHint().height());
}

void WebView::makeWebContent() {
    // An off-the-record profile: nothing a page stores outlives this view.
    auto* profile = new QWebEngineProfile;
    profile->setHttpUserAgent(QM::userAgent());
    // Links the user taps leave the kit; scripts, forms and redirects stay in the page.
    auto* page = new WebPage(profile, {});
    new LinkHandOver(page);
    // The page owns its profile: a profile must outlive every page that uses it, and each
    // retry makes a new pair.
    profile->setParent(page);
    webView_ = new PageView(*page, this);
    page->setParent(webView_);
    webView_->setObjectName(QStringLiteral("webContent"));
    connect(page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { setState(state_.progressed(percent / 100.0)); });
    // Only the kit's end of its pages takes the view away unasked; it says so before its page goes.
    connect(webView_, &QObject::destroyed, this, [this] { ended_ = true; });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (ended_) return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus: setState(state_.committed()); break;
        // A navigation the page refused (a link sent outside) stops without failing.
        case QWebEngineLoadingInfo::LoadStoppedStatus:
        case QWebEngineLoadingInfo::LoadSucceededStatus: setState(state_.finished()); break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            setState(isNavigationFailure(info) ? state_.failed() : state_.finished());
            break;
        }
    });
    // A page whose render process died shows nothing more: a failure, also once it had loaded.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (ended_ || status == QWebEnginePage::NormalTerminationStatus) return;
                setState(state_.failed());
            });
    layout_->addWidget(webView_);
    layout_->setCurrentWidget(webView_);
    progress_->raise();
    webView_->load(initialURL_);
}

bool WebView::isNavigationFailure(const QWebEngineLoadingInfo& info) {
    constexpr int aborted = -3; // the engine's code for a navigation stopped before it got a page
    return info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
           info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() != aborted;
}

void WebView::setState(LoadingState state) {
    if (state == state_) return;
    state_ = std::move(state);
    if (const auto* loading = std::get_if<Load::Loading>(&state_.load.value)) {
        progress_->setValue(int(loading->progress * 1000));
        progress_->show();
        progress_->raise();
    } else {
        progress_->hide();
    }
    if (state_.isError() && !failure_) showFailure();
}

void WebView::showFailure() {
    if (ended_) return;
    // The failed view stays, out of sight and unheard, until Try Again: the kit's end of its pages
    // ends it too, and nothing is made again after that.
    if (webView_)
        if (QWebEnginePage* page = webView_->page()) disconnect(page, nullptr, this, nullptr);
    failure_ = new SupportScreens::MessageActionView(
        QStringLiteral("Something went wrong"), QStringLiteral("Try again or check back later"),
        SupportScreens::MessageActionView::SourceDomain::webFeature,
        SupportScreens::MessageActionView::Action{QStringLiteral("Try Again"), [this] { tryAgain(); }}, std::nullopt,
        SupportScreens::MessageActionView::Action{QStringLiteral("If this keeps happening, call us at ") +
                                                      SupportScreens::SupportPhone::formatted(),
                                                  [] { SupportScreens::SupportPhone::callSupport(); }},
        this);
    auto* card = qobject_cast<SupportScreens::MessageActionView*>(failure_);
    card->setTracker(tracker_);
    connect(card, &SupportScreens::MessageActionView::appeared, this,
            [this] { tracker_.track(AnalyticsEvents::SomethingWentWrong{QStringLiteral("WebView Screen")}); });
    layout_->addWidget(failure_);
    layout_->setCurrentWidget(failure_);
}

void WebView::tryAgain() {
    if (ended_) return;
    if (webView_) {
        // Taken away by the kit's own hand: no end.
        if (QWebEnginePage* page = webView_->page()) disconnect(page, nullptr, this, nullptr);
        disconnect(webView_, nullptr, this, nullptr);
        webView_->deleteLater();
        webView_ = nullptr;
    }
    failure_->deleteLater();
    failure_ = nullptr;
    state_ = LoadingState{};
    makeWebContent();
}

} // namespace QM::Screens::Web
