#include <QProgressBar>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Screens/Web/WebView.h"
#include "Harness/TestServer.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::Screens;
using QM::Screens::Web::LoadingState;
using QM::Screens::Web::WebView;

class WebViewTest : public QObject {
    Q_OBJECT
private slots:
    void loadingStatesRunFromIdleBackToIdle() {
        LoadingState state;
        QCOMPARE(state.progressed(0.5), state); // no report before the commit
        const auto started = state.committed();
        const auto loading = started.progressed(0.4);
        QVERIFY(loading.isLoading());
        QCOMPARE(loading.committed(), loading);
        QCOMPARE(loading.finished(), LoadingState{});
        QCOMPARE(loading.failed().progressed(0.9), loading.failed()); // late reports change nothing
    }

    // A page loads with the kit's user agent and leaves no bar behind. A link the user taps
    // opens outside the kit, also to the same site, and the page stays; the same link clicked
    // by the page's script, or a form it submits, navigates inside.
    void onlyTappedLinksLeaveTheKit_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("path");
        QTest::newRow("tapped link") << "tap"
                                     << "/next";
        QTest::newRow("script's click") << "document.getElementById('out').click()"
                                        << "/next";
        QTest::newRow("script's navigation") << "location.href = '/next'"
                                             << "/next";
        QTest::newRow("form") << "document.getElementById('form').submit()"
                              << "/submitted";
    }
    void onlyTappedLinksLeaveTheKit() {
        QFETCH(QString, how);
        QFETCH(QString, path);
        Test::TestServer server;
        const auto page = [](const QByteArray& body) {
            return [body](const auto&) {
                Test::TestServer::Reply reply{200, "<html><body style=\"margin:0\">" + body + "</body></html>"};
                reply.contentType = "text/html";
                return reply;
            };
        };
        server.route("GET", "/page",
                     page("<a id=\"out\" href=\"/next\" style=\"display:block;height:300px\">out</a>"
                          "<form id=\"form\" action=\"/submitted\"><input name=\"q\" value=\"1\"></form>"));
        server.route("GET", "/next", page("next"));
        server.route("GET", "/submitted", page("submitted"));
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        WebView view(server.url("/page"));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        QSignalSpy loads(view.webView()->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty() && view.state() == LoadingState{}, 15000);
        QVERIFY(!view.findChild<QProgressBar*>("webViewProgress")->isVisible());
        QCOMPARE(server.requests().first().header("User-Agent").left(13), QStringLiteral("QuillmarkSDK/"));

        if (how == QLatin1String("tap")) {
            // The first frame may still be on its way: tap until the engine takes it.
            QWidget* content = view.webView()->focusProxy();
            QVERIFY(content);
            for (int i = 0; i < 40 && opened.isEmpty(); ++i) {
                QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(40, 40));
                QTest::qWait(250);
            }
            QCOMPARE(opened.value(0), server.url(path));
            QTest::qWait(300);
            QCOMPARE(view.webView()->url(), server.url("/page"));
            QVERIFY(server.requestsTo(path).isEmpty());
        } else {
            view.webView()->page()->runJavaScript(how);
            QTRY_VERIFY_WITH_TIMEOUT(!server.requestsTo(path).isEmpty(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(view.webView()->url().path(), path, 10000);
            QVERIFY(opened.isEmpty());
        }
        UI::URLOpener::setHandler({});
    }

    // Only a navigation that gets no page fails: a page served with an error status shows.
    void aPageServedWithAnErrorStatusShows_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void aPageServedWithAnErrorStatusShows() {
        QFETCH(int, status);
        Test::TestServer server;
        server.route("GET", "/article", [status](const auto&) {
            Test::TestServer::Reply reply{status,
                                          "<html><head><title>Served</title></head><body>Not here</body></html>"};
            reply.contentType = "text/html";
            return reply;
        });
        WebView view(server.url("/article"));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        QSignalSpy loads(view.webView()->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 15000);
        QTRY_COMPARE(view.state(), LoadingState{});
        QVERIFY(view.webView() && view.webView()->isVisible());
        QCOMPARE(view.webView()->title(), QStringLiteral("Served"));
        QVERIFY(!view.findChild<QPushButton*>("messagePrimaryAction"));
    }

    void anUnreachablePageShowsTheCardAndTriesAgain() {
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        WebView view(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort())));
        view.setTracker(
            Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}))));
        view.resize(390, 600);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.state().isError(), 15000);
        QTRY_COMPARE(wentWrong, 1);
        auto* retry = view.findChild<QPushButton*>("messagePrimaryAction");
        QVERIFY(retry && retry->isVisible());
        QVERIFY(view.findChild<QPushButton*>("messageCallUsAction"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(view.webView()); // a fresh web view loads the first page again
        QTRY_VERIFY_WITH_TIMEOUT(view.state().isError(), 15000);
        QTRY_COMPARE(wentWrong, 2);
    }
};

QTEST_MAIN(WebViewTest)
#include "WebViewTest.moc"
