#include <QProgressBar>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Screens/Web/WebView.h"
#include "Support/TestServer.h"
#include "UI/URLOpener.h"

using namespace QM;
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

    void aPageLoadsAndItsLinksLeaveTheKit() {
        Test::TestServer server;
        server.route("GET", "/page", [](const auto&) {
            Test::TestServer::Reply reply{200, "<html><body><a id=\"out\" href=\"https://example.com/elsewhere\">out</a></body></html>"};
            reply.contentType = "text/html";
            return reply;
        });
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        WebView view(server.url("/page"));
        view.resize(390, 600);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(view.webView() && view.state() == LoadingState{}, 15000);
        QVERIFY(!view.findChild<QProgressBar*>("webViewProgress")->isVisible());
        QCOMPARE(server.requests().first().header("User-Agent").left(13), QStringLiteral("QuillmarkSDK/"));
        view.webView()->page()->runJavaScript("document.getElementById('out').click()");
        QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl("https://example.com/elsewhere")}, 10000);
        QCOMPARE(view.webView()->url(), server.url("/page"));
        UI::URLOpener::setHandler({});
    }

    void anUnreachablePageShowsTheCardAndTriesAgain() {
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        WebView view(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort())));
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
