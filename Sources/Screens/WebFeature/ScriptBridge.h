#pragma once

#include <functional>

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The kit's end of the page's script messages ("userActivity", "blobHandler", and
// "linkActivated" from the kit's own script), reached over the web channel. Every message
// is checked before use: it must come while the page is at the feature's own origin, name
// a known handler, and carry a body of the right type and size; anything else is dropped
// with a printed line in which every value from the page is quoted, cut short and without
// the login token. A link leaves for the system only when the user's own tap or key press
// came just before, seen by the kit and not told by the page, and only to a scheme the
// system may safely be handed.
class ScriptBridge : public QObject {
    Q_OBJECT
public:
    static constexpr const char* objectName = "quillmarkBridge";
    static constexpr qsizetype defaultMaxMessageSize = 20 * 1024 * 1024;

    // `origin` is the feature's page; `currentURL` gives the page's URL when a message arrives;
    // `recentUserInput` tells whether the user has just clicked or pressed a key in the page.
    ScriptBridge(QUrl origin, std::function<QUrl()> currentURL, qsizetype maxMessageSize,
                 std::function<void(const QString&)> print, std::function<bool()> recentUserInput,
                 QObject* parent = nullptr);

    // Called by the page's script.
    Q_INVOKABLE void postMessage(const QJsonValue& name, const QJsonValue& body);

    bool isFeatureOrigin(const QUrl& url) const;
    qsizetype maxMessageSize() const { return maxMessageSize_; }
    // "scheme://host:port": what a printed line may say about a page.
    static QString originText(const QUrl& url);
    // Whether a tapped link to `url` may be handed to the system.
    static bool opensOutside(const QUrl& url);
    // A value from the page as a printed line may hold it: quoted, cut short, escaped, and
    // without the login token.
    QString quoted(const QString& outside, qsizetype limit = 200) const;

    // The script injected into the feature's main frame: the message handlers over the
    // channel, a click listener posting "userActivity", the hand-over of tapped links,
    // and convertBlobToDataURL.
    QString userScript() const;
    // Reads the blob at `blobURL` and posts it to "blobHandler" as a data URL; the URL
    // goes in as a JSON string literal. Evaluates to false when the bridge is missing.
    static QString blobConversionScript(const QUrl& blobURL);

signals:
    void userActivity();
    void dataURLReceived(const QString& dataURL);
    // The user tapped a link the page left alone, to a scheme the system may open.
    void linkActivated(const QUrl& url);

private:
    void ignore(const QString& name, const QString& reason) const;

    QUrl origin_;
    std::function<QUrl()> currentURL_;
    qsizetype maxMessageSize_;
    std::function<void(const QString&)> print_;
    std::function<bool()> recentUserInput_;
};

} // namespace QM::Screens
