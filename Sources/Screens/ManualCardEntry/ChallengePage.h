#pragma once

#include <QUrl>
#include <QVariant>

#include "Screens/Namespace.h"
#include "Screens/Web/ConsolePage.h"

class QWebChannel;

namespace QM::Screens {

// The hidden challenge page. The page answers through
// `window.webkit.messageHandlers.<name>.postMessage(body)`; those messages are taken only
// from the page's main frame while it shows the challenge's own origin, and the page is
// never let navigate to another origin, so nothing else can hand over a token. Its console
// lines reach the console quoted, as every page's do.
class ChallengePage : public Web::ConsolePage {
    Q_OBJECT
public:
    explicit ChallengePage(QUrl challengeURL, QObject* parent = nullptr);
    ~ChallengePage() override;

    void start();
    // Drops the bridge and the page's content; no message arrives afterwards.
    void tearDown();

signals:
    void scriptMessage(const QString& name, const QVariant& body);
    void loadFailed(const QString& error);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    class Bridge;
    bool isChallengeOrigin(const QUrl& url) const;
    void installBridge();

    QUrl challengeURL_;
    QWebChannel* channel_ = nullptr;
    bool tornDown_ = false;
};

} // namespace QM::Screens
