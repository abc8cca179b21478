#include <csignal>

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QToolBar>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <Quillmark/QM.h>

#include "Platform/AnalyticsClient/AnalyticsClient.h"
#include "Screens/Web/LinkPresses.h"
#include "Screens/WebFeature/ScriptBridge.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "UI/StyleSheet.h"
#include "UI/URLOpener.h"
#include "WebTestSupport.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::WebTest;
using QM::Screens::ScriptBridge;
using QM::Screens::WebViewController;

namespace {

const QByteArray secret = "SECRET-TOKEN-0123456789";

// One page screen with its printed lines kept, shown offscreen.
struct Screen {
    QStringList lines;
    std::unique_ptr<WebViewController> controller;

    std::unique_ptr<QSignalSpy> loads;

    explicit Screen(const QUrl& url, bool showsControls = false) {
        controller = std::make_unique<WebViewController>(
            url, showsControls, WebViewController::Options{4096, [this](const QString& line) { lines << line; }});
        // The failure card's events go to an analytics of the test's own, posted as notifications.
        controller->setTracker(
            Tracker(std::make_shared<Analytics>(std::make_unique<AnalyticsClient>(AnalyticsClient::Configuration{}))));
        controller->resize(390, 700);
        controller->show();
        loads = std::make_unique<QSignalSpy>(page(), &QWebEnginePage::loadFinished);
    }
    QWebEnginePage* page() const { return controller->page(); }
    bool waitForTitle(const QString& title) const {
        return QTest::qWaitFor([&] { return page() && page()->title() == title; }, kTimeout);
    }
    // The share sheet the screen presents, once it is up; nullptr when none comes.
    DiagnosticsAndLogs::ShareSheet* waitForShareSheet() const {
        DiagnosticsAndLogs::ShareSheet* sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                sheet = qobject_cast<DiagnosticsAndLogs::ShareSheet*>(controller->presentedViewController());
                return sheet;
            },
            kTimeout);
        return sheet;
    }
    // The title, and the end of the load that set it.
    bool waitLoaded(const QString& title) const {
        return waitForTitle(title) && QTest::qWaitFor([&] { return !loads->isEmpty(); }, kTimeout);
    }
    // A real click in the middle of the element, as the user's finger would give it.
    void tap(const QString& id) const {
        const auto centre =
            evaluate(page(),
                     "(function() { var r = document.getElementById('" + id +
                         "').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .toList();
        QTest::mouseClick(controller->webView()->focusProxy(), Qt::LeftButton, {},
                          QPoint(int(centre.value(0).toDouble()), int(centre.value(1).toDouble())));
    }
    bool linesMention(const QString& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(text); });
    }
};

} // namespace

class WebViewControllerTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UI::URLOpener::setHandler({}); }

    // The page's messages reach the host only when they are what the kit expects; every
    // refusal is printed, and no printed line carries the login token or the page's control
    // characters. The pages keep their website data in the kit's data folder.
    void bridgeMessagesAreCheckedBeforeUse() {
        Test::TestServer server;
        serveChannelScript(server);
        servePage(server, "/feature", "<p>Feature</p><script>document.title = 'ready';</script>");
        Screen screen(server.url("/feature?qm-auth=" + secret));
        QVERIFY(screen.waitLoaded("ready"));
        QCOMPARE(server.requests().first().header("User-Agent"), QM::userAgent());
        QVERIFY(!screen.page()->profile()->isOffTheRecord());
        QVERIFY(screen.page()->profile()->persistentStoragePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));

        ActivityCounter activity;
        QTest::mouseClick(screen.controller->webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_COMPARE_WITH_TIMEOUT(activity.count, 1, kTimeout);

        evaluate(screen.page(),
                 "var h = window.webkit.messageHandlers;"
                 "h.userActivity.postMessage({});"
                 "h.blobHandler.postMessage(42);"
                 "h.blobHandler.postMessage('x'.repeat(5000));"
                 "h.userActivity.postMessage({a: 'y'.repeat(5000)});"
                 "var s = document.createElement('script'); s.src = '/qwebchannel.js';"
                 "s.onload = function() { new QWebChannel(qt.webChannelTransport, function(c) {"
                 "  c.objects.quillmarkBridge.postMessage('evil', {});"
                 "  c.objects.quillmarkBridge.postMessage('\\r' + new URLSearchParams(location.search).get('qm-auth')"
                 "    + '\\u2028[fake] line\\u001b[2J', {}); }); };"
                 "document.body.appendChild(s);");
        QTRY_COMPARE_WITH_TIMEOUT(screen.lines.size(), 5, kTimeout);
        QCOMPARE(activity.count, 2);
        evaluate(screen.page(), "console.log('at ' + location.href)");
        QTRY_VERIFY2_WITH_TIMEOUT(
            screen.linesMention("js: \"at " + screen.page()->url().toString().replace(secret, "********")),
            qPrintable(screen.lines.join('\n')), kTimeout);
        QVERIFY(screen.linesMention("\"blobHandler\": body is not a string"));
        QVERIFY(screen.linesMention("\"blobHandler\": body of 5000 characters is over the limit"));
        QVERIFY(screen.linesMention("\"userActivity\": body of 5008 characters is over the limit"));
        QVERIFY(screen.linesMention("\"evil\": unknown handler"));
        QVERIFY(screen.linesMention("\"\\r********\\u2028[fake] line\\u001b[2J\": unknown handler"));
        for (const QString& line : screen.lines)
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f\\x{2028}\\x{2029}]"))),
                     qPrintable(line));
        QVERIFY(!screen.lines.join('\n').contains(secret));
    }

    // Neither a page of another origin in the feature's frame nor a frame of another origin in
    // the feature's page reaches the host.
    void otherOriginsGetNoBridge() {
        Test::TestServer feature;
        Test::TestServer foreign;
        serveChannelScript(foreign);
        servePage(foreign, "/frame",
                  rawBridgePost("userActivity") +
                      "<script>setTimeout(function() { parent.postMessage(document.title, '*'); }, 0);</script>");
        servePage(foreign, "/page",
                  "<script>var bare = typeof window.webkit;</script>" + rawBridgePost("userActivity"));
        servePage(feature, "/feature",
                  "<script>window.addEventListener('message', function(e) {"
                  "  document.title = 'frame: ' + e.data; });</script>"
                  "<iframe src=\"" +
                      foreign.url("/frame").toEncoded() + "\"></iframe>");
        Screen screen(feature.url("/feature?qm-auth=" + secret));
        // The bridge's origin check rests on this: frames never get the channel's transport.
        QVERIFY(screen.waitForTitle("frame: no transport"));

        ActivityCounter activity;
        screen.page()->runJavaScript("location.href = '" + foreign.url("/page").toString() + "'");
        QVERIFY(screen.waitForTitle("posted"));
        QCOMPARE(evaluate(screen.page(), "bare").toString(), QStringLiteral("undefined"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.linesMention("\"userActivity\": page outside the feature (\"" +
                                                     ScriptBridge::originText(foreign.url()) + "\")"),
                                 kTimeout);
        QVERIFY(!screen.lines.join('\n').contains(secret));
    }

    // Files the page offers as blob or data links are written where the user chooses.
    void fileLinksAreSavedWhereTheUserChooses() {
        Test::TestServer server;
        servePage(server, "/feature",
                  "<a id=\"csv\">Export</a>"
                  "<a id=\"png\" download=\"chart.png\" href=\"data:image/png;base64,iVBORw==\">Chart</a>"
                  "<script>var b = new Blob(['a,b\\n1,2\\n'], {type: 'text/csv'});"
                  "document.getElementById('csv').href = URL.createObjectURL(b);"
                  "document.title = 'ready';</script>");
        Screen screen(server.url("/feature"));
        QVERIFY(screen.waitForTitle("ready"));
        QTemporaryDir target;

        const QList<std::pair<QString, QByteArray>> links{{"csv", "a,b\n1,2\n"},
                                                          {"png", QByteArray::fromHex("89504e47")}};
        for (const auto& [id, bytes] : links) {
            screen.page()->runJavaScript("document.getElementById('" + id + "').click()");
            DiagnosticsAndLogs::ShareSheet* sheet = screen.waitForShareSheet();
            QVERIFY(sheet);
            saveScreenshot(screen.controller.get(), "web-save-" + id);
            const QString path = target.filePath(id + ".out");
            QVERIFY(sheet->saveTo(path));
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), bytes);
            sheet->dismiss();
            QTRY_VERIFY_WITH_TIMEOUT(!screen.controller->presentedViewController(), Test::eventTimeoutMs);
        }
        QVERIFY2(!screen.linesMention("Error") && !screen.linesMention("Ignored"), qPrintable(screen.lines.join('\n')));
    }

    // The blob URL reaches the page's reader as a string, never as script.
    void blobURLsAreNeverRunAsScript() {
        Test::TestServer server;
        servePage(server, "/feature", "<script>document.title = 'ready';</script>");
        Screen screen(server.url("/feature"));
        QVERIFY(screen.waitForTitle("ready"));
        const QUrl hostile(server.url().toString().prepend("blob:") + "x');window.pwned=1;//\"+(window.pwned=2)+\"");
        evaluate(screen.page(), "window.convertBlobToDataURL = function(url) { window.seen = url; }");
        QVERIFY(evaluate(screen.page(), ScriptBridge::blobConversionScript(hostile)).toBool());
        QCOMPARE(evaluate(screen.page(), "window.seen").toString(), hostile.toString(QUrl::FullyEncoded));
        QCOMPARE(evaluate(screen.page(), "typeof window.pwned").toString(), QStringLiteral("undefined"));
    }

    // A page that fails shows the card; "Try Again" loads the page again.
    void aFailedLoadShowsTheCardAndRetries() {
        Test::TestServer server;
        int calls = 0;
        server.route("GET", "/feature", [&](const Test::TestServer::Request&) {
            if (++calls == 1) {
                Reply dropped;
                dropped.drop = true;
                return dropped;
            }
            return html("<script>document.title = 'ready';</script>");
        });
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        Screen screen(server.url("/feature?qm-auth=" + secret));
        QTRY_VERIFY_WITH_TIMEOUT(screen.controller->isShowingFailure(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 1, Test::eventTimeoutMs);
        saveScreenshot(screen.controller.get(), "web-failure");
        QCOMPARE(Test::buttonsWithoutKitLook(screen.controller.get()), QStringList{});
        QVERIFY(screen.linesMention("Page failed to load"));
        QVERIFY(!screen.lines.join('\n').contains(secret));

        auto* retry = screen.controller->findChild<QPushButton*>("messagePrimaryAction");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(screen.waitForTitle("ready"));
        QVERIFY(!screen.controller->isShowingFailure());
        QCOMPARE(calls, 2);
    }

    // A page that is slow to come shows a bar along the top until it has loaded.
    void aSlowPageShowsItsLoad() {
        Test::TestServer server;
        // The page comes only once its load has been seen.
        const auto seen = std::make_shared<Test::TestServer::Hold>();
        server.route("GET", "/feature", [seen](const Test::TestServer::Request&) {
            auto reply = html("<script>document.title = 'ready';</script>");
            reply.hold = seen;
            return reply;
        });
        Screen screen(server.url("/feature"));
        UI::StyleSheet::apply(screen.controller.get()); // the flow's look, as its controller gives it
        auto* bar = screen.controller->findChild<QProgressBar*>("pageLoadBar");
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), kTimeout);
        QCOMPARE(bar->y(), 0);
        QCOMPARE(bar->width(), screen.controller->width());
        saveScreenshot(screen.controller.get(), "web-feature-loading");
        seen->release();
        QVERIFY(screen.waitLoaded("ready"));
        QVERIFY(!bar->isVisible());
    }

    // A tapped link leaves the kit, unless the page handles the tap; the address offered on
    // the share sheet carries no token.
    void linksLeaveTheKitAndSharingDropsTheToken() {
        Test::TestServer server;
        servePage(server, "/feature",
                  "<p><a id=\"out\" href=\"https://example.com/help\">Help</a></p>"
                  "<p><a id=\"routed\" href=\"/inside\" onclick=\"event.preventDefault(); document.title = "
                  "'routed'\">Inside</a></p>"
                  "<script>document.title = 'ready';</script>");
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const QUrl page = server.url("/feature?qm-auth=" + secret + "&view=list&qm-auth=again");
        Screen screen(page);
        QVERIFY(screen.waitLoaded("ready"));
        screen.tap("routed");
        QVERIFY(screen.waitForTitle("routed"));
        screen.tap("out");
        QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl("https://example.com/help")}, kTimeout);
        QCOMPARE(screen.page()->url(), page);
        QVERIFY(server.requestsTo("/inside").isEmpty());

        screen.controller->share();
        DiagnosticsAndLogs::ShareSheet* sheet = screen.waitForShareSheet();
        QVERIFY(sheet);
        saveScreenshot(screen.controller.get(), "web-share");
        QCOMPARE(Test::buttonsWithoutKitLook(sheet), QStringList{});
        QCOMPARE(sheet->item(), DiagnosticsAndLogs::LogInput::url(server.url("/feature?view=list")));
        QTemporaryDir target;
        QVERIFY(sheet->saveTo(target.filePath("link.url")));
        QFile saved(target.filePath("link.url"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), "[InternetShortcut]\nURL=" + server.url("/feature?view=list").toEncoded() + '\n');
        QCOMPARE(WebViewController::sharableURL(server.url("/feature?qm-auth=x")), server.url("/feature"));
    }

    // A link leaves for the system only on the user's own tap, and only to a scheme a desktop
    // may hand on; a page's script cannot post one by itself.
    void linksLeaveOnlyOnTheUsersTapToSafeSchemes() {
        Test::TestServer server;
        serveChannelScript(server);
        const QList<std::pair<QByteArray, bool>> links{{"mailto:help@example.com", true},
                                                       {"tel:+12025550142", true},
                                                       {"sms:+12025550142", true},
                                                       {"vbscript:msgbox(1)", false},
                                                       {"intent://scan#Intent;end", false},
                                                       {"smb://host/share", false},
                                                       {"ms-settings:privacy", false},
                                                       {"qrc:/index.html", false},
                                                       {"view-source:https://example.com/", false}};
        QByteArray body;
        QList<QUrl> expected;
        for (qsizetype i = 0; i < links.size(); ++i) {
            body += "<a id=\"l" + QByteArray::number(i) + "\" href=\"" + links[i].first +
                    "\" style=\"display:block;height:40px\">link</a>";
            if (links[i].second) expected << QUrl(QString::fromLatin1(links[i].first));
        }
        // The page's own handler posts a link of its choosing on the user's tap elsewhere.
        body += "<div id=\"forge\" onclick=\"window.forge('https://example.com/on-a-tap')\" "
                "style=\"height:40px\">forge</div>";
        servePage(server, "/feature", body + "<script>document.title = 'ready';</script>");
        QList<QUrl> opened;
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        Screen screen(server.url("/feature"));
        QVERIFY(screen.waitLoaded("ready"));
        evaluate(screen.page(),
                 "var s = document.createElement('script'); s.src = '/qwebchannel.js';"
                 "s.onload = function() { new QWebChannel(qt.webChannelTransport, function(c) {"
                 "  window.forge = function(link) { c.objects.quillmarkBridge.postMessage('linkActivated', link); };"
                 "  window.forge('https://example.com/forged'); }); };"
                 "document.body.appendChild(s);");
        QTRY_VERIFY_WITH_TIMEOUT(screen.linesMention("\"linkActivated\": unknown handler"), kTimeout);
        screen.tap("forge");
        QTRY_COMPARE_WITH_TIMEOUT(std::count_if(screen.lines.begin(), screen.lines.end(),
                                                [](const QString& l) { return l.contains("\"linkActivated\""); }),
                                  2, kTimeout);

        for (qsizetype i = 0; i < links.size(); ++i) screen.tap("l" + QString::number(i));
        QTRY_COMPARE_WITH_TIMEOUT(opened, expected, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            std::count_if(screen.lines.begin(), screen.lines.end(),
                          [](const QString& l) { return l.contains("Ignored a link the system is not handed"); }),
            6, kTimeout);
        QCOMPARE(screen.page()->url(), server.url("/feature"));
    }

    // A link leaves only on the user's own press on it, not on a click the engine makes for a
    // label, a form or a link the page focused; the user's tap, and Tab then Enter, still leave.
    void onlyTheUsersOwnPressOnALinkLeaves_data() { Test::addLinkPressRows(); }
    void onlyTheUsersOwnPressOnALinkLeaves() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, steps);
        QFETCH(QString, opened);
        Test::TestServer server;
        servePage(server, "/feature", Test::linkPressPage(body) + "<script>document.title = 'ready';</script>");
        Screen screen(server.url("/feature"));
        QVERIFY(screen.waitLoaded("ready"));
        QList<QUrl> expected{server.url("/after")};
        if (!opened.isEmpty()) expected.prepend(server.url(opened));
        QCOMPARE(Test::pressLinks(screen.controller->webView(), steps), expected);
        QCOMPARE(screen.page()->url(), server.url("/feature"));
    }

    // The toolbar shows when asked and follows the history; what a page keeps (a cookie here)
    // is there for the next page screen, made as the last one goes: it runs on the same profile
    // (one made again over the data folder may read it before the last has written it out).
    void controlsHistoryAndWebsiteDataKept() {
        Test::TestServer server;
        const QByteArray cookie = "kept=" + QUuid::createUuid().toByteArray(QUuid::Id128);
        servePage(server, "/first",
                  "<form action=\"/second\"><button id=\"go\">Next</button></form>"
                  "<script>document.cookie = '" +
                      cookie + "; max-age=3600'; document.title = 'first';</script>");
        servePage(server, "/second", "<script>document.title = 'second';</script>");
        QPointer<QWebEngineProfile> profile;
        {
            Screen screen(server.url("/first"), true);
            profile = screen.page()->profile();
            auto* toolbar = screen.controller->findChild<QToolBar*>("webToolbar");
            QVERIFY(toolbar->isVisible());
            QVERIFY(screen.waitLoaded("first"));
            QVERIFY(!screen.controller->backButtonItem()->isEnabled());
            QVERIFY(!screen.controller->forwardButtonItem()->isEnabled());
            screen.tap("go"); // a form stays inside the kit
            QVERIFY(screen.waitForTitle("second"));
            QTRY_VERIFY_WITH_TIMEOUT(screen.controller->backButtonItem()->isEnabled(), Test::eventTimeoutMs);
            QCOMPARE(server.requestsTo("/second").last().header("Cookie"), QString::fromLatin1(cookie));
            screen.controller->backButtonItem()->trigger();
            QVERIFY(screen.waitForTitle("first"));
            QTRY_VERIFY_WITH_TIMEOUT(screen.controller->forwardButtonItem()->isEnabled(), Test::eventTimeoutMs);
        }
        Screen next(server.url("/second"));
        QVERIFY(profile && next.page()->profile() == profile.data());
        QVERIFY(!next.controller->findChild<QToolBar*>("webToolbar")->isVisible());
        QVERIFY(next.waitForTitle("second"));
        QCOMPARE(server.requestsTo("/second").last().header("Cookie"), QString::fromLatin1(cookie));
    }

    // A page whose render process dies, also once it has loaded, shows the card, told once.
    void aDeadRenderProcessShowsTheCard() {
        Test::TestServer server;
        servePage(server, "/page", "<script>document.title = 'shown';</script>");
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        Screen screen(server.url("/page"));
        QVERIFY(screen.waitLoaded("shown"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.page()->renderProcessPid() > 0, kTimeout);
        QCOMPARE(::kill(pid_t(screen.page()->renderProcessPid()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(screen.controller->isShowingFailure(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(wentWrong, 1, kTimeout);
    }

    // As the application's loop returns, a screen the host keeps loses its view, then its page,
    // then the profile the page ran on; afterwards its controls do nothing, showing it again
    // makes no page, and the host may still delete it. That end is no failure of the page's: no
    // failure card, no "something went wrong", whether the page had loaded or its load was under way.
    void quittingEndsTheViewThePageThenItsProfile_data() {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded") << true;
        QTest::newRow("loading") << false;
    }
    void quittingEndsTheViewThePageThenItsProfile() {
        QFETCH(bool, loaded);
        Test::TestServer server;
        servePage(server, "/page", "<script>document.title = 'shown';</script>");
        const auto never = std::make_shared<Test::TestServer::Hold>();
        server.route("GET", "/held", [never](const Test::TestServer::Request&) {
            Reply reply = html("never");
            reply.hold = never;
            return reply;
        });
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        Screen screen(server.url(loaded ? "/page" : "/held"), true);
        if (loaded) QVERIFY(screen.waitLoaded("shown"));
        else QTRY_VERIFY_WITH_TIMEOUT(!server.requestsTo("/held").isEmpty(), kTimeout);
        QPointer<QWebEngineView> view = screen.controller->webView();
        QPointer<QWebEnginePage> page = screen.page();
        // Each goes after the one before it: its guard already reads null as it goes.
        bool pageAfterView = false, profileAfterPage = false;
        connect(page, &QObject::destroyed, [&] { pageAfterView = !view; });
        connect(page->profile(), &QObject::destroyed, [&] { profileAfterPage = !view && !page; });
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(pageAfterView);
        QVERIFY(profileAfterPage);
        screen.controller->reload();
        screen.controller->goBack();
        screen.controller->share();
        screen.controller->hide();
        screen.controller->show();
        QVERIFY(!screen.controller->page() && !screen.controller->webView());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!screen.controller->isShowingFailure());
        QCOMPARE(wentWrong, 0);
        screen.controller.reset();
    }

    // A screen showing its failure card as the pages end keeps the card, whose Try Again and
    // Reload then load nothing.
    void theFailureCardAfterQuittingLoadsNothing() {
        Test::TestServer server;
        server.route("GET", "/feature", [](const Test::TestServer::Request&) {
            Reply dropped;
            dropped.drop = true;
            return dropped;
        });
        Screen screen(server.url("/feature"), true);
        QTRY_VERIFY_WITH_TIMEOUT(screen.controller->isShowingFailure(), kTimeout);
        const qsizetype asked = server.requestsTo("/feature").size();
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QVERIFY(!screen.controller->page());
        auto* retry = screen.controller->findChild<QPushButton*>("messagePrimaryAction");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        screen.controller->reload();
        QVERIFY(!screen.controller->page() && !screen.controller->webView());
        QCOMPARE(server.requestsTo("/feature").size(), asked);
    }
};

QTEST_MAIN(WebViewControllerTest)
#include "WebViewControllerTest.moc"
