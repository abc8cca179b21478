#pragma once

#include <functional>

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrl>

#include "Screens/Namespace.h"

namespace QM::Screens {

// The kit's end of the page's script messages ("userActivity" and "blobHandler"), reached
// over the web channel. Every message
// is checked before use: it must come while the page is at the feature's own origin, name
// a known handler, and carry a body of the right type and size; anything else is dropped
// with a printed line in which every value from the page is quoted, cut short and without
// the login token.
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
    // A value from the page as a printed line may hold it: quoted, cut short, escaped, and
    // without the login token.
    QString quoted(const QString& outside, qsizetype limit = 200) const;

    // The script injected into the feature's main frame: the message handlers over the
    // channel, a click listener posting "userActivity", and convertBlobToDataURL.
    QString userScript() const;
    // Reads the blob at `blobURL` and posts it to "blobHandler" as a data URL; the URL
    // goes in as a JSON string literal. Evaluates to false when the bridge is missing.
    static QString blobConversionScript(const QUrl& blobURL);

signals:
    void userActivity();
    void dataURLReceived(const QString& dataURL);

private:
    void ignore(const QString& name, const QString& reason) const;

    QUrl origin_;
    std::function<QUrl()> currentURL_;
    qsizetype maxMessageSize_;
    std::function<void(const QString&)> print_;
};

} // namespace QM::Screens
