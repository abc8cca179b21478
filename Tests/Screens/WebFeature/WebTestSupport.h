#pragma once

#include <QDir>
#include <QFile>
#include <QVariant>
#include <QWebEnginePage>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Harness/EventTimeout.h"
#include "Harness/ScreenShots.h"
#include "Harness/TestOutput.h"
#include "Harness/TestServer.h"

using namespace QM::Core;

namespace QM::WebTest {

using Reply = Test::TestServer::Reply;

// Web engine start-up and page loads take tens of seconds on a loaded machine.
constexpr int kTimeout = Test::eventTimeoutMs;

inline Reply html(const QByteArray& body) {
    Reply reply(200, "<!doctype html><html><body>" + body + "</body></html>");
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

inline void servePage(Test::TestServer& server, const QString& path, const QByteArray& body) {
    server.route("GET", path, [body](const Test::TestServer::Request&) { return html(body); });
}

// The channel's own script, for pages that try to reach the bridge without the kit's help.
inline void serveChannelScript(Test::TestServer& server) {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    file.open(QIODevice::ReadOnly);
    const QByteArray script = file.readAll();
    server.route("GET", "/qwebchannel.js", [script](const Test::TestServer::Request&) {
        Reply reply(200, script);
        reply.contentType = "application/javascript";
        return reply;
    });
}

// A page script that reaches the bridge object directly and posts one message.
inline QByteArray rawBridgePost(const QByteArray& name) {
    return "<script src=\"/qwebchannel.js\"></script><script>"
           "if (window.qt && qt.webChannelTransport) new QWebChannel(qt.webChannelTransport, function(c) {"
           "  c.objects.quillmarkBridge.postMessage('" +
           name +
           "', {}); document.title = 'posted'; });"
           "else document.title = 'no transport';</script>";
}

// Evaluates a script in the page's main world and waits for its value.
inline QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kTimeout)) qWarning("script did not finish: %s", qPrintable(script));
    return result;
}

// Counts the user-activity notifications posted while it lives.
struct ActivityCounter {
    int count = 0;
    Subscription subscription = NotificationCenter::defaultCenter().addObserver(
        Notifications::userActivity(), [this](const Notification&) { ++count; });
};

// A picture in the kit's look, as the flow that shows the page gives it.
inline QImage saveScreenshot(QWidget* widget, const QString& name) { return Test::saveShot(widget, name); }

} // namespace QM::WebTest
