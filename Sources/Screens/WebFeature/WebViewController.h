#pragma once

#include <functional>
#include <memory>

#include <QColor>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>

#include "Screens/Namespace.h"
#include "SupportScreens/Common/Tracker.h"
#include "UI/ViewController.h"

class QAction;
class QStackedLayout;
class QToolBar;
class QWebChannel;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace QM::Screens {

class ScriptBridge;
class WebPage;

// The screen on which a web feature's page runs: one web view with the kit's user agent
// and the kit's persistent website data, a script bridge back to the kit, a toolbar with back,
// forward, share and reload, and the saving of files the page offers as blob or data
// links. Every other tapped link leaves the kit for the system. Clicks in the page and
// page loads are reported to the host as user activity. Its lines go to standard output
// only (through `Log::print`), never to the kit's log.
class WebViewController : public UI::ViewController {
    Q_OBJECT
public:
    struct Options {
        qsizetype maxMessageSize;
        std::function<void(const QString&)> print;
        static Options standard();
    };

    WebViewController(QUrl url, bool showsControls, QWidget* parent = nullptr);
    WebViewController(QUrl url, bool showsControls, Options options, QWidget* parent = nullptr);
    ~WebViewController() override;

    // Where the failure card's events go: the flow's analytics.
    void setTracker(Tracker tracker) { tracker_ = std::move(tracker); }
    // The colour of the toolbar's items (the host's primary colour).
    void setTint(const QColor& tint);

    const QUrl& url() const { return url_; }
    bool showsControls() const { return showsControls_; }

    // The web view is made on first appearance; tests may ask for it earlier.
    void loadViewIfNeeded();
    QWebEngineView* webView() const;
    QWebEnginePage* page() const;
    QAction* backButtonItem() const { return back_; }
    QAction* forwardButtonItem() const { return forward_; }
    bool isShowingFailure() const;

    void goBack();
    void goForward();
    void reload();
    // Offers the page's address, without the login token, on the share sheet.
    void share();

    // The address shown to the user or handed on: every "qm-auth" item removed.
    static QUrl sharableURL(const QUrl& url);

signals:
    // A file from the page was written to a temporary copy and offered for saving.
    void fileOffered(const QString& temporaryPath);

protected:
    void viewWillAppear() override;

private:
    Tracker tracker_;

    bool decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void convertBlob(const QUrl& blobURL);
    void handleDataURL(const QString& text);
    void handleDownload(QWebEngineDownloadRequest* download);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void showFailure(bool failed);
    // The kit ended the page and its view (the application or the process is ending): an end, not
    // a failure of the page's.
    void pageEnded();
    void load();
    void print(const QString& line) const;

    QUrl url_;
    bool showsControls_;
    Options options_;
    // Guarded: the kit ends its pages and their views as the application quits, and the host may
    // delete this screen afterwards.
    QPointer<WebPage> page_;
    QPointer<QWebEngineView> webView_;
    bool viewLoaded_ = false;
    bool pageHasEnded_ = false;
    QWebChannel* channel_ = nullptr;
    ScriptBridge* bridge_ = nullptr;
    QStackedLayout* content_ = nullptr;
    QWidget* failure_ = nullptr;
    // Shown once the page has ended: nothing.
    QWidget* ended_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QAction* share_ = nullptr;
    QAction* reload_ = nullptr;
    QTemporaryDir files_;
};

} // namespace QM::Screens
