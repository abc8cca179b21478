/*
 * Checks the messages a page's script sends over the web channel and builds the scripts injected
 * into the page. userScript wraps the web channel's own script and the handler script in a guard
 * that runs only in the top frame at the feature's origin. The page then calls postMessage, which
 * tests origin, name, size and body type in that order and turns accepted messages into signals.
 * blobConversionScript asks the injected script to read a blob and post it back as a data URL.
 */
#include "Screens/WebFeature/ScriptBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Core/Log.h"
#include "Core/TextMasking.h"
#include "Screens/Namespace.h"

namespace QM::Screens {

namespace {

const QString userActivityName = QStringLiteral("userActivity");
const QString blobHandlerName = QStringLiteral("blobHandler");

// A JavaScript string literal for any text: JSON's string syntax is JavaScript's.
QString scriptLiteral(const QString& text) {
    // A one-element JSON array gives a quoted, escaped string: for the text a"b the array is
    // ["a\"b"], and cutting its first and last character leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Strings count their characters, objects and arrays their compact JSON bytes; numbers, booleans
// and null count 0 and always pass the limit.
qsizetype messageSize(const QJsonValue& body) {
    switch (body.type()) {
    case QJsonValue::String: return body.toString().size();
    case QJsonValue::Object: return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact).size();
    case QJsonValue::Array: return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact).size();
    default: return 0;
    }
}

// The page's side of the bridge. Runs in the main frame only, and only while the page is
// at the feature's origin, so that no other site gets the handlers.
constexpr const char* bridgeScript = R"JS(
    var maxBlobBytes = %1;
    var bridge = null;
    var queue = [];
    function deliver(name, body) {
        if (bridge) bridge.postMessage(name, body === undefined ? null : body);
        else queue.push([name, body === undefined ? null : body]);
    }
    new QWebChannel(qt.webChannelTransport, function(channel) {
        bridge = channel.objects.%2;
        queue.splice(0).forEach(function(m) { bridge.postMessage(m[0], m[1]); });
    });
    function handler(name) {
        return { postMessage: function(body) { deliver(name, body); } };
    }
    window.webkit = { messageHandlers: { userActivity: handler("userActivity"), blobHandler: handler("blobHandler") } };
    window.addEventListener("click", function(e) {
        window.webkit.messageHandlers.userActivity.postMessage({});
    });
    window.convertBlobToDataURL = function(blobUrl, callback) {
        var xhr = new XMLHttpRequest();
        xhr.onload = function() {
            if (!xhr.response || xhr.response.size > maxBlobBytes) {
                console.warn("File too large to save");
                return;
            }
            var reader = new FileReader();
            reader.onloadend = function() {
                callback(reader.result);
            };
            reader.readAsDataURL(xhr.response);
        };
        xhr.open('GET', blobUrl);
        xhr.responseType = 'blob';
        xhr.send();
    };
)JS";

} // namespace

ScriptBridge::ScriptBridge(QUrl origin, std::function<QUrl()> currentURL, qsizetype maxMessageSize,
                           std::function<void(const QString&)> print, QObject* parent)
    : QObject(parent), origin_(std::move(origin)), currentURL_(std::move(currentURL)), maxMessageSize_(maxMessageSize),
      print_(std::move(print)) {}

QString ScriptBridge::originText(const QUrl& url) {
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    const int port = url.port();
    const bool defaultPort = (port == 80 && url.scheme() == QLatin1String("http")) ||
                             (port == 443 && url.scheme() == QLatin1String("https"));
    origin.setPort(defaultPort ? -1 : port);
    return origin.toString();
}

bool ScriptBridge::isFeatureOrigin(const QUrl& url) const {
    // A URL without a host, such as about:blank, never matches, whatever origin_ holds.
    return url.isValid() && !url.host().isEmpty() && originText(url) == originText(origin_);
}

void ScriptBridge::postMessage(const QJsonValue& name, const QJsonValue& body) {
    // A name that is not a JSON string is still reported, as a placeholder, and then fails the
    // handler check.
    const QString text = name.isString() ? name.toString() : QStringLiteral("<not a name>");
    // The origin is checked against the page's URL when the message arrives, not when the script
    // was injected.
    if (!isFeatureOrigin(currentURL_())) {
        ignore(text,
               QStringLiteral("page outside the feature (") + quoted(originText(currentURL_())) + QLatin1Char(')'));
        return;
    }
    if (text != userActivityName && text != blobHandlerName) {
        ignore(text, QStringLiteral("unknown handler"));
        return;
    }
    if (const qsizetype size = messageSize(body); size > maxMessageSize_) {
        ignore(text, QStringLiteral("body of %1 characters is over the limit of %2").arg(size).arg(maxMessageSize_));
        return;
    }
    // userActivity carries no data: its body is only measured, never read.
    if (text == userActivityName) {
        emit userActivity();
        return;
    }
    if (!body.isString()) {
        ignore(text, QStringLiteral("body is not a string"));
        return;
    }
    emit dataURLReceived(body.toString());
}

void ScriptBridge::ignore(const QString& name, const QString& reason) const {
    // Without a print function, dropped messages go unrecorded; names are cut at 64 characters.
    if (print_) print_(QStringLiteral("Ignored script message %1: %2").arg(quoted(name, 64), reason));
}

QString ScriptBridge::quoted(const QString& outside, qsizetype limit) const {
    // The token goes before the cut, which could leave a part of it that no mask finds.
    return Log::outside(maskingAuthTokens(outside, origin_), limit);
}

QString ScriptBridge::userScript() const {
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    // Base64 turns 3 bytes into 4 characters and 1024 characters are left for the header: the
    // default limit of 20971520 gives (20970496 / 4) * 3 = 15727872 bytes, and any limit under
    // 1028 gives 0.
    const qsizetype maxBlobBytes = std::max<qsizetype>(0, (maxMessageSize_ - 1024) / 4 * 3);
    // The guard's arg runs before the channel script is appended, so percent signs in that script
    // are not substituted; the handler script takes the blob limit as %1 and the channel object's
    // name as %2.
    return QStringLiteral(
               "(function() {\n    \"use strict\";\n    if (window.top !== window || location.origin !== %1) return;\n")
               .arg(scriptLiteral(originText(origin_))) +
           QString::fromUtf8(channelScript.readAll()) +
           QString::fromLatin1(bridgeScript).arg(maxBlobBytes).arg(QString::fromLatin1(objectName)) +
           QStringLiteral("})();\n");
}

QString ScriptBridge::blobConversionScript(const QUrl& blobURL) {
    // The expression evaluates to false when convertBlobToDataURL is absent and to true once the
    // read has started; the data URL itself arrives later through blobHandler.
    return QStringLiteral("(function() {\n"
                          "    if (typeof window.convertBlobToDataURL !== \"function\") return false;\n"
                          "    window.convertBlobToDataURL(%1, function(dataUrl) {\n"
                          "        window.webkit.messageHandlers.blobHandler.postMessage(dataUrl);\n"
                          "    });\n"
                          "    return true;\n"
                          "})()")
        .arg(scriptLiteral(blobURL.toString(QUrl::FullyEncoded)));
}

} // namespace QM::Screens
