#include <csignal>

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Screens/Web/WebView.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "LinkPresses.h"
#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::Screens;
using QM::Screens::Web::LoadingState;
using QM::Screens::Web::WebView;

namespace {

// Answers with a page whose body is `body`, flush with the view's top left corner.
auto page(const QByteArray& body) {
    return [body](const auto&) {
        Test::TestServer::Reply reply{200, "<html><body style=\"margin:0\">" + body + "</body></html>"};
        reply.contentType = "text/html";
        return reply;
    };
}

} // namespace

class WebViewTest : public QObject {
    Q_OBJECT
    int openedOnDesktop_ = 0;

public slots:
    // What the engine would hand to the desktop by itself.
    void openedOnDesktop(const QUrl&) { ++openedOnDesktop_; }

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
    // by the page's script, or a form it submits, navigates inside. A script's navigation
    // right after the user's tap elsewhere stays inside too, and a link to a scheme the system
    // is not handed goes nowhere: neither through the kit nor through the engine itself.
    void onlyTappedLinksLeaveTheKit_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("opened");
        QTest::newRow("tapped link") << "tap:0"
                                     << ""
                                     << "/next";
        QTest::newRow("script's click") << "document.getElementById('out').click()"
                                        << "/next"
                                        << "";
        QTest::newRow("script's navigation") << "location.href = '/next'"
                                             << "/next"
                                             << "";
        QTest::newRow("form") << "document.getElementById('form').submit()"
                              << "/submitted"
                              << "";
        QTest::newRow("script's navigation on a tap") << "tap:1"
                                                      << "/next"
                                                      << "";
        QTest::newRow("tapped link to a share") << "tap:2"
                                                << ""
                                                << "";
        QTest::newRow("script's navigation to a share on a tap") << "tap:3"
                                                                 << ""
                                                                 << "";
    }
    void onlyTappedLinksLeaveTheKit() {
        QFETCH(QString, how);
        QFETCH(QString, path);
        QFETCH(QString, opened);
        Test::TestServer server;
        const QByteArray block = " style=\"display:block;height:100px\"";
        server.route("GET", "/page",
                     page("<a id=\"out\" href=\"/next\"" + block +
                          ">out</a>"
                          "<div onclick=\"document.title = 'tapped'; location.href = '/next'\"" +
                          block +
                          ">script</div>"
                          "<a href=\"smb://host/share\" onclick=\"document.title = 'tapped'\"" +
                          block +
                          ">share</a>"
                          "<div onclick=\"document.title = 'tapped'; location.href = 'smb://host/share'\"" +
                          block +
                          ">script to share</div>"
                          "<div onclick=\"document.title = 'input'\"" +
                          block +
                          ">probe</div>"
                          "<form id=\"form\" action=\"/submitted\"><input name=\"q\" value=\"1\"></form>"));
        server.route("GET", "/next", page("next"));
        server.route("GET", "/submitted", page("submitted"));
        QList<QUrl> openedURLs;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            openedURLs << url;
            return true;
        });
        QDesktopServices::setUrlHandler(QStringLiteral("smb"), this, "openedOnDesktop");
        WebView view(server.url("/page"));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        QSignalSpy loads(view.webView()->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty() && view.state() == LoadingState{}, Test::eventTimeoutMs);
        QVERIFY(!view.findChild<QProgressBar*>("webViewProgress")->isVisible());
        QCOMPARE(server.requests().first().header("User-Agent").left(13), QStringLiteral("QuillmarkSDK/"));

        if (how.startsWith(QLatin1String("tap:"))) {
            // The first frame may still be on its way: tap the probe below the rows until the
            // engine takes input, then the row's element once.
            QWidget* content = view.webView()->focusProxy();
            QVERIFY(content);
            const auto takesInput = [&] { return view.webView()->title() == QLatin1String("input"); };
            for (QDeadlineTimer deadline(Test::eventTimeoutMs); !takesInput() && !deadline.hasExpired();) {
                QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(40, 450));
                (void)QTest::qWaitFor(takesInput, 250);
            }
            QVERIFY(takesInput());
            QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(40, 50 + 100 * how.mid(4).toInt()));
        } else {
            view.webView()->page()->runJavaScript(how);
        }
        if (!path.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!server.requestsTo(path).isEmpty(), Test::eventTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(view.webView()->url().path(), path, Test::eventTimeoutMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!openedURLs.isEmpty() || view.webView()->title() == QLatin1String("tapped"),
                                     Test::eventTimeoutMs);
            QTest::qWait(500);
            QCOMPARE(view.webView()->url(), server.url("/page"));
            QVERIFY(server.requestsTo("/next").isEmpty());
        }
        QCOMPARE(openedURLs, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{server.url(opened)});
        QCOMPARE(openedOnDesktop_, 0);
        QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
        UI::URLOpener::setHandler({});
    }

    // A link leaves only on the user's own press on it, not on a click the engine makes for a
    // label, a form or a link the page focused; the user's tap, and Tab then Enter, still leave.
    void onlyTheUsersOwnPressOnALinkLeaves_data() { Test::addLinkPressRows(); }
    void onlyTheUsersOwnPressOnALinkLeaves() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, steps);
        QFETCH(QString, opened);
        Test::TestServer server;
        server.route("GET", "/page", page(Test::linkPressPage(body)));
        WebView view(server.url("/page"));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        QSignalSpy loads(view.webView()->page(), &QWebEnginePage::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty() && view.state() == LoadingState{}, Test::eventTimeoutMs);
        QList<QUrl> expected{server.url("/after")};
        if (!opened.isEmpty()) expected.prepend(server.url(opened));
        QCOMPARE(Test::pressLinks(view.webView(), steps), expected);
        QCOMPARE(view.webView()->url(), server.url("/page"));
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
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), LoadingState{}, Test::eventTimeoutMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(view.state().isError(), Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 1, Test::eventTimeoutMs);
        auto* retry = view.findChild<QPushButton*>("messagePrimaryAction");
        QVERIFY(retry && retry->isVisible());
        QVERIFY(view.findChild<QPushButton*>("messageCallUsAction"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(view.webView()); // a fresh web view loads the first page again
        QTRY_VERIFY_WITH_TIMEOUT(view.state().isError(), Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 2, Test::eventTimeoutMs);
    }

    // A page whose render process dies, also once it has loaded, shows the card, told once.
    void aDeadRenderProcessShowsTheCard() {
        Test::TestServer server;
        server.route("GET", "/article", page("<title>Served</title>"));
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        WebView view(server.url("/article"));
        view.setTracker(
            Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}))));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        QTRY_COMPARE_WITH_TIMEOUT(view.webView()->title(), QStringLiteral("Served"), Test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(view.webView()->page()->renderProcessPid() > 0, Test::eventTimeoutMs);
        QCOMPARE(::kill(pid_t(view.webView()->page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(view.state().isError(), Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 1, Test::eventTimeoutMs);
        QVERIFY(view.findChild<QPushButton*>("messagePrimaryAction"));
    }

    // A view showing its failure card as the pages end keeps the card, whose Try Again then makes
    // no page.
    void theFailureCardAfterQuittingMakesNoPage() {
        Test::TestServer server;
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        WebView view(server.url("/missing"));
        server.route("GET", "/missing", [](const auto&) {
            Test::TestServer::Reply dropped;
            dropped.drop = true;
            return dropped;
        });
        view.setTracker(
            Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}))));
        view.resize(390, 600);
        view.show();
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 1, Test::eventTimeoutMs);
        const qsizetype asked = server.requestsTo("/missing").size();
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        auto* retry = view.findChild<QPushButton*>("messagePrimaryAction");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!view.webView());
        QCOMPARE(server.requestsTo("/missing").size(), asked);
        QCOMPARE(wentWrong, 1);
    }

    // As the application's loop returns the kit ends its pages: an end, not a failure. No card and
    // no "something went wrong", whether the page had loaded or its load was under way, and
    // showing the view again makes no page.
    void quittingEndsThePageWithNoFailure_data() {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded") << true;
        QTest::newRow("loading") << false;
    }
    void quittingEndsThePageWithNoFailure() {
        QFETCH(bool, loaded);
        Test::TestServer server;
        server.route("GET", "/article", page("<title>Served</title>"));
        const auto never = std::make_shared<Test::TestServer::Hold>();
        server.route("GET", "/held", [never](const auto&) {
            Test::TestServer::Reply reply = page("never")(Test::TestServer::Request{});
            reply.hold = never;
            return reply;
        });
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        WebView view(server.url(loaded ? "/article" : "/held"));
        view.setTracker(
            Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}))));
        view.resize(390, 600);
        view.show();
        QVERIFY(view.webView());
        if (loaded) QTRY_COMPARE_WITH_TIMEOUT(view.webView()->title(), QStringLiteral("Served"), Test::eventTimeoutMs);
        else QTRY_VERIFY_WITH_TIMEOUT(!server.requestsTo("/held").isEmpty(), Test::eventTimeoutMs);
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(!view.webView());
        view.hide();
        view.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!view.webView());
        QVERIFY(!view.state().isError());
        QVERIFY(!view.findChild<QPushButton*>("messagePrimaryAction"));
        QCOMPARE(wentWrong, 0);
    }
};

QTEST_MAIN(WebViewTest)
#include "WebViewTest.moc"
