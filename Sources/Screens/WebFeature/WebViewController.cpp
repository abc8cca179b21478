#include "Screens/WebFeature/WebViewController.h"

#include <QAction>
#include <QDir>
#include <QSaveFile>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <Quillmark/Notifications.h>
#include <Quillmark/QM.h>

#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "Core/TextMasking.h"
#include "Screens/Namespace.h"
#include "Screens/Web/PageLoadBar.h"
#include "Screens/Web/PageTeardown.h"
#include "Screens/Web/LinkHandOver.h"
#include "Screens/Web/PageView.h"
#include "Screens/Web/WebView.h"
#include "Screens/WebFeature/DataURL.h"
#include "Screens/WebFeature/ScriptBridge.h"
#include "Screens/WebFeature/WebPage.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Loading/LoadingScreenView.h"
#include "SupportScreens/Common/MessageActionView.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/SystemColors.h"

namespace QM::Screens {

namespace {

void postUserActivity() { NotificationCenter::defaultCenter().post(Notifications::userActivity()); }

// Where a blob URL's contents come from: "blob:https://host/uuid" belongs to https://host.
QUrl blobOrigin(const QUrl& blobURL) { return QUrl(blobURL.path()); }

// The pages' website data (cookies, storage, cache) in the kit's data folder, kept between
// uses. Page screens share the one profile, since two over the same folder would fight over its
// files. It stays until the application ends, after the pages: the engine writes a profile's
// data out after the profile has gone, so one made again over the folder for the next screen
// could read it before that, without what the last page kept.
QWebEngineProfile* websiteDataProfile() {
    static QPointer<QWebEngineProfile> current;
    if (current) return current;
    auto profile = std::make_shared<QWebEngineProfile>(QStringLiteral("QuillmarkWeb"));
    profile->setPersistentStoragePath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                                      QStringLiteral("/Quillmark/WebData"));
    profile->setHttpUserAgent(QM::userAgent());
    current = profile.get();
    Web::PageTeardown::keepUntilPagesEnd(std::move(profile));
    return current;
}

} // namespace

WebViewController::Options WebViewController::Options::standard() {
    return Options{ScriptBridge::defaultMaxMessageSize, [](const QString& line) { Log::print(line); }};
}

WebViewController::WebViewController(QUrl url, bool showsControls, QWidget* parent)
    : WebViewController(std::move(url), showsControls, Options::standard(), parent) {}

WebViewController::WebViewController(QUrl url, bool showsControls, Options options, QWidget* parent)
    : UI::ViewController(parent), url_(std::move(url)), showsControls_(showsControls), options_(std::move(options)) {
    setObjectName(QStringLiteral("webViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QStackedLayout();
    layout->addLayout(content_, 1);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("webToolbar"));
    toolbar_->setMovable(false);
    auto addSpacer = [this] {
        auto* spacer = new QWidget(toolbar_);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        toolbar_->addWidget(spacer);
    };
    auto addItem = [&](const char* name, const QString& text, void (WebViewController::*slot)()) {
        addSpacer();
        QAction* action = toolbar_->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        UI::StyleSheet::setLook(toolbar_->widgetForAction(action), "bar");
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    back_ = addItem("backButton", tr("Back"), &WebViewController::goBack);
    forward_ = addItem("forwardButton", tr("Forward"), &WebViewController::goForward);
    share_ = addItem("shareButton", tr("Share"), &WebViewController::share);
    reload_ = addItem("reloadButton", tr("Reload"), &WebViewController::reload);
    addSpacer();
    // The bar's overflow button too, should a narrow screen need it.
    for (auto* extension : toolbar_->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        UI::StyleSheet::setLook(extension, "bar");
    setTint(UI::SystemColors::blue());
    back_->setEnabled(false);
    forward_->setEnabled(false);
    layout->addWidget(toolbar_);
    toolbar_->setVisible(showsControls_);
}

WebViewController::~WebViewController() {
    // The page must go before its profile.
    if (webView_) disconnect(webView_, nullptr, this, nullptr);
    if (page_) disconnect(page_, nullptr, this, nullptr);
    delete webView_.data();
    delete page_.data();
}

void WebViewController::setTint(const QColor& tint) {
    // The kit's own symbols, the same on every desktop whatever its icon theme.
    using Symbol = UI::Symbols::Symbol;
    const qreal ratio = devicePixelRatioF();
    for (auto [item, symbol] : {std::pair{back_, Symbol::chevronLeft}, std::pair{forward_, Symbol::chevronRight},
                                std::pair{share_, Symbol::share}, std::pair{reload_, Symbol::arrowClockwise}})
        item->setIcon(QIcon(UI::Symbols::pixmap(symbol, 22, tint, ratio)));
}

QWebEngineView* WebViewController::webView() const { return webView_.data(); }

QWebEnginePage* WebViewController::page() const { return page_.data(); }

void WebViewController::viewWillAppear() { loadViewIfNeeded(); }

void WebViewController::loadViewIfNeeded() {
    // Once: a view the application's end took is not made again.
    if (viewLoaded_) return;
    viewLoaded_ = true;
    QWebEngineProfile* profile = websiteDataProfile();
    connect(profile, &QWebEngineProfile::downloadRequested, this, &WebViewController::handleDownload);

    page_ = new WebPage(profile, [this](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        return decideNavigation(url, type, isMainFrame);
    });
    bridge_ = new ScriptBridge(
        url_, [page = page_] { return page ? page->url() : QUrl(); }, options_.maxMessageSize,
        [this](const QString& line) { print(line); }, page_);
    page_->setConsoleSink([this](const QString& line) { print(QStringLiteral("js: ") + bridge_->quoted(line)); });
    page_->setLineSink([this](const QString& line) { print(line); });
    channel_ = new QWebChannel(page_);
    channel_->registerObject(QString::fromLatin1(ScriptBridge::objectName), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(QStringLiteral("quillmarkBridge"));
    script.setSourceCode(bridge_->userScript());
    // At creation, so that the page's own scripts find the handlers; main frame only.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
    auto* links = new Web::LinkHandOver(page_);
    connect(links, &Web::LinkHandOver::linkRefused, this, [this](const QUrl& link) {
        print(QStringLiteral("Ignored a link the system is not handed: ") + bridge_->quoted(link.toString(), 64));
    });

    connect(bridge_, &ScriptBridge::userActivity, this, &postUserActivity);
    connect(bridge_, &ScriptBridge::dataURLReceived, this, &WebViewController::handleDataURL);
    connect(page_, &QWebEnginePage::urlChanged, this, &postUserActivity);
    connect(page_, &QWebEnginePage::loadingChanged, this, &WebViewController::loadingChanged);
    // A page whose render process died shows nothing more: a failure, also once it had loaded.
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (pageHasEnded_ || status == QWebEnginePage::NormalTerminationStatus) return;
                print(QStringLiteral("Page's render process ended: status %1, code %2")
                          .arg(QString::number(int(status)), QString::number(exitCode)));
                showFailure(true);
            });
    auto follow = [](QAction* source, QAction* item) {
        connect(source, &QAction::changed, item, [source, item] { item->setEnabled(source->isEnabled()); });
        item->setEnabled(source->isEnabled());
    };
    follow(page_->action(QWebEnginePage::Back), back_);
    follow(page_->action(QWebEnginePage::Forward), forward_);

    webView_ = new Web::PageView(*page_, this);
    webView_->setObjectName(QStringLiteral("webView"));
    content_->addWidget(webView_);
    new Web::PageLoadBar(page_, this);

    auto* card = new SupportScreens::MessageActionView(
        tr("Something went wrong"), tr("Try again or check back later"),
        SupportScreens::MessageActionView::SourceDomain::webFeature,
        SupportScreens::MessageActionView::Action{tr("Try Again"),
                                                  [this] {
                                                      showFailure(false);
                                                      load();
                                                  }},
        std::nullopt,
        SupportScreens::MessageActionView::Action{LoadingScreenView::callUsTitle(),
                                                  [] { SupportScreens::SupportPhone::callSupport(); }},
        this);
    card->setObjectName(QStringLiteral("webFailure"));
    card->setTracker(tracker_);
    connect(card, &SupportScreens::MessageActionView::appeared, this,
            [this] { tracker_.track(AnalyticsEvents::SomethingWentWrong{QStringLiteral("WebView Screen")}); });
    failure_ = card;
    content_->addWidget(failure_);
    ended_ = new QWidget(this);
    ended_->setObjectName(QStringLiteral("webEnded"));
    content_->addWidget(ended_);
    content_->setCurrentWidget(webView_);
    // Only the kit's end of its pages takes the view or the page away while this screen stands; the
    // view says so first, before the layout would show the next page in its place (the failure).
    connect(webView_, &QObject::destroyed, this, &WebViewController::pageEnded);
    connect(page_, &QObject::destroyed, this, &WebViewController::pageEnded);
    load();
}

void WebViewController::load() {
    if (page_) page_->load(url_);
}

bool WebViewController::isShowingFailure() const { return failure_ && content_->currentWidget() == failure_; }

void WebViewController::showFailure(bool failed) {
    if (pageHasEnded_) return;
    if (QWidget* shown = failed ? failure_ : webView_.data()) content_->setCurrentWidget(shown);
}

void WebViewController::pageEnded() {
    // A failure the page had shown stays; the page itself gives way to nothing.
    if (ended_ && !isShowingFailure()) content_->setCurrentWidget(ended_);
    pageHasEnded_ = true;
}

void WebViewController::loadingChanged(const QWebEngineLoadingInfo& info) {
    // A load the end of the page stopped did not fail.
    if (pageHasEnded_) return;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) postUserActivity();
    if (!Web::WebView::isNavigationFailure(info)) return;
    print(QStringLiteral("Page failed to load: %1 (%2)").arg(info.errorString(), QString::number(info.errorCode())));
    showFailure(true);
}

void WebViewController::goBack() {
    if (page_) page_->triggerAction(QWebEnginePage::Back);
}

void WebViewController::goForward() {
    if (page_) page_->triggerAction(QWebEnginePage::Forward);
}

void WebViewController::reload() {
    if (!page_) return;
    if (isShowingFailure()) {
        showFailure(false);
        load();
        return;
    }
    page_->triggerAction(QWebEnginePage::Reload);
}

QUrl WebViewController::sharableURL(const QUrl& url) {
    if (!url.hasQuery()) return url;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("qm-auth"));
    QUrl out(url);
    if (query.isEmpty()) out.setQuery(QString());
    else out.setQuery(query);
    return out;
}

void WebViewController::share() {
    const QUrl current = page_ ? page_->url() : QUrl();
    // Before the first page commits there is nothing to hand on.
    if (current.isEmpty()) return;
    present(new DiagnosticsAndLogs::ShareSheet(DiagnosticsAndLogs::LogInput::url(sharableURL(current))));
}

bool WebViewController::decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    // The engine reports a script's navigation as a link click too: the links the user taps
    // leave through the hand-over, and a navigation itself never leaves.
    if (url.isEmpty() || type != QWebEnginePage::NavigationTypeLinkClicked) return true;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("blob")) {
        if (isMainFrame) convertBlob(url);
        else print(QStringLiteral("Ignored a file link outside the page's main frame"));
        return false;
    }
    if (scheme == QLatin1String("data")) {
        if (isMainFrame && bridge_->isFeatureOrigin(page_->url())) handleDataURL(url.toString(QUrl::FullyEncoded));
        else print(QStringLiteral("Ignored a file link outside the feature's page"));
        return false;
    }
    return true;
}

void WebViewController::convertBlob(const QUrl& blobURL) {
    if (!bridge_->isFeatureOrigin(page_->url()) || !bridge_->isFeatureOrigin(blobOrigin(blobURL))) {
        print(QStringLiteral("Ignored a file from outside the feature (") +
              bridge_->quoted(ScriptBridge::originText(blobOrigin(blobURL))) + QLatin1Char(')'));
        return;
    }
    page_->runJavaScript(ScriptBridge::blobConversionScript(blobURL), QWebEngineScript::MainWorld,
                         [self = QPointer<WebViewController>(this)](const QVariant& started) {
                             if (self && !started.toBool())
                                 self->print(QStringLiteral("Error converting blob URL: the page has no file reader"));
                         });
}

void WebViewController::handleDownload(QWebEngineDownloadRequest* download) {
    // The engine's own downloads are not used: file links go through the same checks as
    // tapped ones, anything else is declined.
    // The profile is shared: each screen answers for its own page only.
    if (download->page() != page_) return;
    const QUrl url = download->url();
    download->cancel();
    if (url.scheme() == QLatin1String("blob")) convertBlob(url);
    else if (url.scheme() == QLatin1String("data") && bridge_->isFeatureOrigin(page_->url()))
        handleDataURL(url.toString(QUrl::FullyEncoded));
    else print(QStringLiteral("Ignored a download from ") + bridge_->quoted(ScriptBridge::originText(url)));
}

void WebViewController::handleDataURL(const QString& text) {
    const DataURL file = DataURL::parse(text);
    if (file.outcome == DataURL::Outcome::failed) print(file.message);
    if (file.outcome != DataURL::Outcome::file) return;
    if (!files_.isValid()) {
        print(QStringLiteral("Error writing to temp file: ") + files_.errorString());
        return;
    }
    const QString path = QDir(files_.path()).filePath(file.fileName);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit()) {
        print(QStringLiteral("Error writing to temp file: ") + out.errorString());
        return;
    }
    emit fileOffered(path);
    present(new DiagnosticsAndLogs::ShareSheet(DiagnosticsAndLogs::LogInput::url(QUrl::fromLocalFile(path))));
}

void WebViewController::print(const QString& line) const {
    if (!options_.print) return;
    // Whatever a line quotes (an address, a page's own console text), the login token stays out.
    options_.print(maskingAuthTokens(line, url_));
}

} // namespace QM::Screens
