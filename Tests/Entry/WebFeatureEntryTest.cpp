/*
 * Tests the kit's public web entries against a local test server. Each `Host` points the API base
 * URL at its own server, answers login with page URLs on that server and records every dismissal
 * reason the kit reports. A test either makes the entry's widget and shows it, or starts the
 * entry, which presents a `WebFeatureFlowController` on the top view controller. It then checks
 * three things: the page request carries the access token, the login body names the entry point
 * and credential, and closing yields exactly one `userInitiated` completion.
 */
#include <QPushButton>
#include <QTemporaryDir>

#include <Quillmark/QM.h>

#include "Architecture/WebFeature/WebFeatureFixture.h"
#include "Screens/Web/WebView.h"
#include "Screens/WebFeature/WebFeatureFlowController.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportScreens/Diagnostics/ShareSheet.h"
#include "SupportScreens/Article/LinkArticleView.h"
#include "Platform/Device/DeviceInfo.h"
#include "Harness/EventTimeout.h"
#include "Harness/PrereleaseBuild.h"
#include "UI/TopViewController.h"
#include "../Screens/WebFeature/WebTestSupport.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::WebTest;
using QM::Screens::WebFeatureFlowController;
using QM::Screens::WebViewController;

namespace {

using Make = QWidget* (*)(const QString&, const LoginCredential&, const Configuration&, Completion);
using Start = void (*)(const QString&, const LoginCredential&, const Configuration&, Completion);

// A host app with its window, its backend on the local server and what the kit told it.
struct Host {
    QWidget window;
    Test::TestServer server;
    QList<DismissalReason> completions;

    // The base URL override is set before anything logs in, so the kit's login reaches this
    // server; the destructor clears it so later tests do not reach a server that is gone.
    Host() {
        Setting::setOverride(QStringLiteral("api_base_url"), server.url(QStringLiteral("/ttp/v3")).toString());
        server.route("POST", "/ttp/v3/login", [this](const Test::TestServer::Request&) {
            return Reply(200, WebFeatureTest::loginAnswer({{"paymentFormModuleUrl", page("pay")},
                                                           {"invoicingModuleUrl", page("invoices")},
                                                           {"fullQuillMarkUrl", page("dashboard")},
                                                           {"checkoutPagesUrl", page("checkout")}}));
        });
        window.resize(390, 760);
        window.show();
    }
    ~Host() { Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt); }

    // The login answer hands out URLs with `qm-auth=PLACEHOLDER`; the tests then expect the page
    // request to carry `WebFeatureTest::accessToken()` in that parameter instead.
    QString page(const QString& name) const { return server.url("/" + name + "?qm-auth=PLACEHOLDER").toString(); }
    // The callback captures `this`, so the `Host` must outlive every call the kit makes to it;
    // each call appends, which lets tests count duplicates.
    Completion completion() {
        return [this](DismissalReason reason) { completions.append(reason); };
    }
    static Configuration configuration() {
        Configuration configuration;
        configuration.mode = Mode::prerelease(Mode::PrereleaseEnvironment::development);
        return configuration;
    }
    static LoginCredential credential() { return LoginCredential{QStringLiteral("host-credential")}; }
    // Returns null when there is no top view controller or what it presents is not a flow
    // controller; the tests read null as "the feature has closed".
    WebFeatureFlowController* presented() const {
        auto* top = UI::topViewController();
        return top ? qobject_cast<WebFeatureFlowController*>(top->presentedViewController()) : nullptr;
    }
};

} // namespace

class WebFeatureEntryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Test::detectPrereleaseBuild();
        // Support content requests go to a port nothing listens on, so no test depends on a real
        // content server.
        Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                             QStringLiteral("http://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    }

    // Every web entry, made or started, logs in with its entry point, opens its page with the
    // token, and on Close hands the host its reason once.
    void eachEntryOpensItsPageLoggedIn_data() {
        // Function pointers travel as `void*` because test columns need a registered type; in each
        // row exactly one of `make` and `start` is non-null.
        QTest::addColumn<void*>("make");
        QTest::addColumn<void*>("start");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QString>("page");
        // Each call adds two rows, for example "invoicing made" with only `make` set and
        // "invoicing started" with only `start` set.
        const auto row = [](const char* name, Make make, Start start, const char* entryPoint, const char* page) {
            QTest::newRow((QByteArray(name) + " made").constData())
                << reinterpret_cast<void*>(make) << static_cast<void*>(nullptr) << entryPoint << page;
            QTest::newRow((QByteArray(name) + " started").constData())
                << static_cast<void*>(nullptr) << reinterpret_cast<void*>(start) << entryPoint << page;
        };
        row("payment form", &QM::makePaymentFormViewController, &QM::startPaymentForm, "Payment Link", "pay");
        row("invoicing", &QM::makeInvoicingViewController, &QM::startInvoicing, "Invoicing", "invoices");
        row("checkout pages", &QM::makeCheckoutPagesViewController, &QM::startCheckoutPages, "Checkout Pages",
            "checkout");
        row("full web application", &QM::makeFullQuillmarkViewController, &QM::startFullQuillmark, "Full Quillmark",
            "dashboard");
    }
    void eachEntryOpensItsPageLoggedIn() {
        QFETCH(void*, make);
        QFETCH(void*, start);
        QFETCH(QString, entryPoint);
        QFETCH(QString, page);
        Host host;
        servePage(host.server, "/" + page, "<p>" + page.toUtf8() + "</p>");
        std::unique_ptr<QWidget> made;
        // A made entry returns a widget the test owns and must show itself; a started one must be
        // presented by the time `start` returns, as the check below does not wait.
        if (make) {
            made.reset(
                reinterpret_cast<Make>(make)("SUB-KEY", Host::credential(), Host::configuration(), host.completion()));
            made->resize(390, 760);
            made->show();
        } else {
            reinterpret_cast<Start>(start)("SUB-KEY", Host::credential(), Host::configuration(), host.completion());
            QVERIFY(host.presented());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!host.server.requestsTo("/" + page).isEmpty(), kTimeout);
        QCOMPARE(host.server.requestsTo("/" + page).first().query.queryItemValue("qm-auth"),
                 WebFeatureTest::accessToken());
        // Only the first login request is read; its JSON must name the row's entry point and carry
        // the credential token as `ssoPayload`.
        const auto login = QJsonDocument::fromJson(host.server.requestsTo("/ttp/v3/login").first().body).object();
        QCOMPARE(login.value("entryPoint").toString(), entryPoint);
        QCOMPARE(login.value("ssoPayload").toString(), Host::credential().token);
        // For a made entry, the returned widget must itself be the flow controller.
        auto* flow = made ? qobject_cast<WebFeatureFlowController*>(made.get()) : host.presented();
        QVERIFY(flow);
        QTest::mouseClick(flow->closeButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
        QVERIFY(!host.presented());
        // The short wait gives a second, late completion time to arrive, so the size check catches
        // a duplicate.
        QTest::qWait(50);
        QCOMPARE(host.completions.size(), 1);
    }

    // A device without Tap to Pay falls back to the payment form with the provider's credential.
    void anUnsupportedDeviceFallsBackToThePaymentForm() {
        Host host;
        servePage(host.server, "/pay", "<p>pay</p>");
        // The identifier is one the test expects the kit to treat as lacking Tap to Pay.
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPad13,1"));
        QList<LoginReason> asked;
        // The login provider records every reason it is asked with; the fallback must ask exactly
        // once, with `LoginReason::first`.
        QM::startTapToPay(
            "SUB-KEY", Host::configuration(),
            [&](LoginReason reason) -> QCoro::Task<Result<LoginCredential, QString>> {
                asked.append(reason);
                co_return Result<LoginCredential, QString>::success(Host::credential());
            },
            host.completion());
        // The override is cleared right after the call returns, so the test relies on the kit
        // reading the model identifier while `startTapToPay` runs.
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(host.presented(), kTimeout);
        QCOMPARE(host.presented()->configuration().kind, WebFeatureConfiguration::Kind::paymentForm);
        QCOMPARE(asked, QList<LoginReason>{LoginReason::first});
        QTRY_VERIFY_WITH_TIMEOUT(!host.server.requestsTo("/pay").isEmpty(), kTimeout);
        QCOMPARE(host.server.requestsTo("/pay").first().query.queryItemValue("qm-auth"), WebFeatureTest::accessToken());
        // A programmatic close is still expected to report `userInitiated`.
        host.presented()->closeWebFeature();
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
    }

    // A presented feature: the page's messages reach the host, its file is saved, the support
    // centre's link articles use the same web view, and Close hands the reason back once the
    // feature is gone.
    void aPresentedFeatureTalksToTheHostAndClosesBack() {
        Host host;
        // The page's link gets a blob URL holding CSV text, and its title becomes `ready` once the
        // script has run.
        servePage(host.server, "/invoices",
                  "<a id=\"csv\">Export</a><script>"
                  "document.getElementById('csv').href = URL.createObjectURL(new Blob(['n,total\\n1,9.99\\n'], {type: "
                  "'text/csv'}));"
                  "document.title = 'ready';</script>");
        QM::startInvoicing("SUB-KEY", Host::credential(), Host::configuration(), host.completion());
        WebFeatureFlowController* flow = host.presented();
        QVERIFY(flow);
        // The flow holds two view controllers once the web page is pushed; the top one is the
        // page.
        QTRY_COMPARE_WITH_TIMEOUT(flow->viewControllers().size(), 2, kTimeout);
        auto* page = qobject_cast<WebViewController*>(flow->topViewController());
        QSignalSpy loads(page->page(), &QWebEnginePage::loadFinished);
        // Waits until both the script has run and a load has finished since the spy was attached.
        QTRY_VERIFY_WITH_TIMEOUT(page->page()->title() == "ready" && !loads.isEmpty(), kTimeout);

        // The host hears of the page's activity through the kit's public notifications.
        QStringList heard;
        const auto observation = QM::Notifications::observe(
            Notifications::userActivity(), [&](const QString& name, const QVariantMap&) { heard << name; });
        // Posts through the page's message bridge; exactly one notification, named `userActivity`,
        // must reach the observer.
        page->page()->runJavaScript("window.webkit.messageHandlers.userActivity.postMessage({kind: 'saved'})");
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList{Notifications::userActivity()}, kTimeout);

        // Clicking the blob link makes the kit present a share sheet over the page, which the test
        // polls for.
        page->page()->runJavaScript("document.getElementById('csv').click()");
        DiagnosticsAndLogs::ShareSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                sheet = qobject_cast<DiagnosticsAndLogs::ShareSheet*>(page->presentedViewController());
                return sheet;
            },
            kTimeout));
        QTemporaryDir target;
        QVERIFY(sheet->saveTo(target.filePath("invoices.csv")));
        QFile saved(target.filePath("invoices.csv"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The C++ literal's `\\n` reaches JavaScript as `\n`, so the saved file holds two lines:
        // `n,total` and `1,9.99`.
        QCOMPARE(saved.readAll(), QByteArray("n,total\n1,9.99\n"));
        sheet->dismiss();

        SupportContent::Article article;
        article.title = QStringLiteral("Help");
        article.url.value = host.server.url("/invoices");
        // A link article whose URL is on the test server must be shown inside a
        // `Screens::Web::WebView`.
        SupportScreens::LinkArticleView articleView(article);
        QVERIFY(articleView.findChild<Screens::Web::WebView*>());

        QTest::mouseClick(flow->closeButton(), Qt::LeftButton);
        // The completion is not delivered during the click itself; it arrives only after the flow
        // has been dismissed.
        QVERIFY(host.completions.isEmpty()); // the host hears of it once the feature is gone
        QTRY_COMPARE_WITH_TIMEOUT(host.completions, QList<DismissalReason>{DismissalReason::userInitiated},
                                  Test::eventTimeoutMs);
        QVERIFY(!host.presented());
    }
};

QTEST_MAIN(WebFeatureEntryTest)
#include "WebFeatureEntryTest.moc"
