/*
 * Builds the Tap to Pay flow's web page screen for a page served by a local test server, waits for
 * the page to finish loading, then checks it and saves a picture. The server answers GET /help
 * with a small HTML page. The screen factory makes a controller from a webview configuration that
 * points at that page. The test finds the WebView child and watches its page's loadFinished
 * signal.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "FlowScreenFixture.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Screens/TapToPay/ScreenFactory.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/Web/WebView.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Test;

// The web page screen inside the Tap to Pay flow, pictured once its page has loaded.
class WebViewScreenTest : public QObject {
    Q_OBJECT
private slots:
    void pageShowsInTheFlow() {
        Test::TestServer server;
        server.route("GET", "/help", [](const auto&) {
            Test::TestServer::Reply reply{200,
                                          "<html><body style=\"margin:24px;font-family:sans-serif\">"
                                          "<h1>Help</h1><p>Hold the card near the top of the phone.</p></body></html>"};
            // The reply is marked as HTML so the engine reads the body as markup.
            reply.contentType = "text/html";
            return reply;
        });
        RecordingFlow flow;
        std::unique_ptr<Screens::ScreenViewController> controller(Screens::makeScreenViewController(
            Navigation::Configuration::webview(Navigation::WebViewState{QStringLiteral("Help"), server.url("/help")}),
            flow.store, Configuration()));
        // A phone-sized window, so the saved picture matches the other flow screens.
        controller->resize(390, 700);
        controller->show();
        auto* view = controller->findChild<Screens::Web::WebView*>();
        QVERIFY(view && view->webView());
        QSignalSpy loads(view->webView()->page(), &QWebEnginePage::loadFinished);
        // Waits, up to the harness timeout, until a load has finished and the view's state equals
        // a default-constructed LoadingState.
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty() && view->state() == Screens::Web::LoadingState{},
                                 Test::eventTimeoutMs);
        // The signal's only argument is the success flag, so true means the page loaded without
        // error.
        QCOMPARE(loads.first().first().toBool(), true);
        QVERIFY(controller->title().isEmpty());                   // the configuration's title is shown nowhere
        QVERIFY(!controller->findChild<QLabel*>("messageTitle")); // no failure card
        // The engine paints its first frame a moment after the load.
        QTest::qWait(500);
        saveScreenshot(controller.get(), "flow-web-view");
        // Showing the page sends nothing to the flow's store.
        QVERIFY(flow.actions.isEmpty());
    }
};

QTEST_MAIN(WebViewScreenTest)
#include "WebViewScreenTest.moc"
