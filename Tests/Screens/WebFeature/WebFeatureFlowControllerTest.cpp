/*
 * Drives WebFeatureFlowController against a Feature fixture's store and test server. The flow
 * opens on a loading screen. Sending PerformLogin makes the fixture answer the login: a good
 * answer pushes a WebViewController, and a failing one leaves the loading screen showing its
 * failure card. The tests check the page's title, the single Close button that both controllers
 * share, the toolbar's visibility following webViewsShowControls, and the access token put into
 * the module URL while other query items pass through. They also check that Close reports a
 * user-initiated dismissal, and they save screenshots along the way.
 */
#include <QPushButton>
#include <QToolBar>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/WebFeature/WebViewController.h"
#include "Harness/PrereleaseBuild.h"
#include "SupportScreens/Loading/LoadingScreenView.h"
#include "UI/ButtonStyle.h"
#include "WebTestSupport.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::WebTest;
using QM::Screens::WebFeatureFlowController;
using QM::Screens::WebViewController;
using QM::WebFeatureTest::Feature;

namespace {

// With showsControls false, the second test gets a page whose toolbar is hidden.
WebFeatureConfiguration invoicing(bool showsControls) {
    Configuration configuration;
    configuration.webViewsShowControls = showsControls;
    return {WebFeature::Kind::invoicing, configuration};
}

} // namespace

class WebFeatureFlowControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The loading screen reads the support content; nothing answers for it here.
        Test::detectPrereleaseBuild();
        // The support URL points at a port from closedPort, so the loading screen's fetch stays on
        // this machine.
        Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                             QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    }

    // A good login pushes the kind's page, logged in, under the one Close button.
    void aLoginPushesTheKindsPage() {
        Feature feature(WebFeature::Kind::invoicing);
        servePage(feature.server, "/invoices",
                  "<style>body { background: #ffcc00; }</style><h1>Invoices</h1>"
                  "<script>document.title = 'invoices';</script>");
        // The module URL carries a qm-auth placeholder and a tab item; the request later shows the
        // placeholder replaced by the access token and tab left as it was.
        feature.answerLogin(WebFeatureTest::loginAnswer(
            {{"invoicingModuleUrl", feature.server.url("/invoices?qm-auth=PLACEHOLDER&tab=open").toString()}}));
        WebFeatureFlowController flow(feature.store, invoicing(true), Tracker());
        flow.resize(390, 760);
        flow.show();
        QCOMPARE(flow.viewControllers().size(), 1);
        // Before any login, the stack holds only the loading screen.
        QVERIFY(qobject_cast<LoadingScreenView*>(flow.topViewController()));

        feature.send(WebFeature::Actions::PerformLogin{});
        QTRY_COMPARE_WITH_TIMEOUT(flow.viewControllers().size(), 2, kTimeout);
        auto* page = qobject_cast<WebViewController*>(flow.topViewController());
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("Invoicing"));
        QVERIFY(page->hidesBackButton());
        // The page and the loading screen beneath it both show the same closeButton as their only
        // left item.
        QCOMPARE(page->leftBarItems(), QList<QAbstractButton*>{flow.closeButton()});
        QCOMPARE(flow.viewControllers().first()->leftBarItems(), QList<QAbstractButton*>{flow.closeButton()});
        QVERIFY(page->findChild<QToolBar*>("webToolbar")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(page->page()->title(), QStringLiteral("invoices"), kTimeout);
        const auto request = feature.server.requestsTo("/invoices").first();
        QCOMPARE(request.query.queryItemValue("qm-auth"), WebFeatureTest::accessToken());
        QCOMPARE(request.query.queryItemValue("tab"), QStringLiteral("open"));
        // The picture shows the page as the merchant sees it, under the kit's own toolbar symbols.
        auto* view = page->findChild<QWidget*>("webView");
        const auto pageShows = [&] {
            // Samples the flow's grab at the web view's centre, mapped into flow coordinates,
            // against the page's #ffcc00 background, so the screenshot is taken only once the
            // engine has painted.
            return flow.grab().toImage().pixelColor(view->mapTo(&flow, view->rect().center())) == QColor("#ffcc00");
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageShows(), kTimeout);
        const QImage shot = saveScreenshot(&flow, "web-feature-page");
        auto* toolbar = page->findChild<QToolBar*>("webToolbar");
        // More than 20 pixels in the style's primary button colour inside the toolbar shows that
        // its symbols are drawn in the kit's style.
        QVERIFY(Test::pixelsOf(shot, &flow, toolbar, UI::ButtonStyle::primary(invoicing(true).sdkConfiguration.style)) >
                20);

        // A later change elsewhere in the state pushes nothing again.
        feature.answerLogin("{}", 500);
        feature.send(WebFeature::Actions::PerformLogin{});
        // Waiting for the second ReceiveLogin makes sure the failed answer was handled before the
        // stack is checked; the page is neither pushed again nor popped.
        QVERIFY(QTest::qWaitFor([&] { return feature.count<WebFeature::Actions::ReceiveLogin>() == 2; }, kTimeout));
        QCOMPARE(flow.viewControllers().size(), 2);

        QTest::mouseClick(flow.closeButton(), Qt::LeftButton);
        QCOMPARE(feature.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
    }

    // A failed login shows the loading screen's failure card; Close still ends the feature,
    // and a page without controls hides the toolbar.
    void aFailedLoginKeepsCloseAndControlsFollowTheConfiguration() {
        Feature feature(WebFeature::Kind::invoicing);
        feature.answerLogin("{}", 500);
        WebFeatureFlowController flow(feature.store, invoicing(false), Tracker());
        flow.resize(390, 760);
        flow.show();
        feature.send(WebFeature::Actions::PerformLogin{});
        auto* loading = qobject_cast<LoadingScreenView*>(flow.topViewController());
        // A 500 answer to the login turns the loading screen's content into its failure card.
        QTRY_VERIFY_WITH_TIMEOUT(loading->content().isFailure, kTimeout);
        saveScreenshot(&flow, "web-feature-login-failed");
        QVERIFY(flow.closeButton()->isVisible());
        QTest::mouseClick(flow.closeButton(), Qt::LeftButton);
        QCOMPARE(feature.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});

        // The path has no route; the page is built here only to show that invoicing(false) hides
        // the toolbar.
        auto* page = flow.showFeature(feature.server.url("/nothing"));
        QVERIFY(!page->findChild<QToolBar*>("webToolbar")->isVisible());
    }
};

QTEST_MAIN(WebFeatureFlowControllerTest)
#include "WebFeatureFlowControllerTest.moc"
