#pragma once

#include <functional>

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

namespace QM::Screens {

// The kit's end of the page's script messages ("userActivity", "blobHandler", and
// "linkActivated" from the kit's own script), reached over the web channel. Every message
// is checked before use: it must come while the page is at the feature's own origin, name
// a known handler, and carry a body of the right type and size; anything else is dropped
// with a printed line that names the origin only.
class ScriptBridge : public QObject {
    Q_OBJECT
public:
    static constexpr const char* objectName = "quillmarkBridge";
    static constexpr qsizetype defaultMaxMessageSize = 20 * 1024 * 1024;

    // `origin` is the feature's page; `currentURL` gives the page's URL when a message arrives.
    ScriptBridge(QUrl origin, std::function<QUrl()> currentURL, qsizetype maxMessageSize,
                 std::function<void(const QString&)> print, QObject* parent = nullptr);

    // Called by the page's script.
    Q_INVOKABLE void postMessage(const QJsonValue& name, const QJsonValue& body);

    bool isFeatureOrigin(const QUrl& url) const;
    qsizetype maxMessageSize() const { return maxMessageSize_; }
    // "scheme://host:port": what a printed line may say about a page.
    static QString originText(const QUrl& url);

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
    // The user tapped a link the page left alone.
    void linkActivated(const QUrl& url);

private:
    void ignore(const QString& name, const QString& reason) const;

    QUrl origin_;
    std::function<QUrl()> currentURL_;
    qsizetype maxMessageSize_;
    std::function<void(const QString&)> print_;
};

} // namespace QM::Screens
