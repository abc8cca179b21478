/*
 * Drives one web feature's reducer through the test store, with a scripted backend and a manual
 * clock, and checks each state change and each action its effects send back. The fixture's
 * DomainFeature supplies the store, the backend's tokenLogin answer and the minimum loading time.
 * Tests set the answer before sending PerformLogin, because the effect requests the login at once.
 * Helpers here build the expected loading screen for each kind and the navigation history after a
 * success. pageURL is also checked on its own, and one test uses the live Feature over a local
 * server to show that dropping the store releases the API client.
 */
#include <QTest>

#include "WebFeatureFixture.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::WebFeatureTest;

// These declarations let QTest data columns carry the kind and the optional token and URL, which
// QFETCH reads back by type.
Q_DECLARE_METATYPE(QM::Architecture::WebFeatureConfiguration::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QUrl>)

namespace {

using LoadingState = InitialLoad<Action>::LoadingState;
using std::chrono::milliseconds;

// Every kind's page, so that a test sees which one the feature picks.
QJsonObject allPages() {
    // Each URL holds a qm-auth item that the login's token replaces. The terminal entry has no
    // theme item, and no test here selects its kind.
    return {{"paymentFormModuleUrl", "https://app.example/pay?qm-auth=PLACEHOLDER&theme=dark"},
            {"invoicingModuleUrl", "https://app.example/invoices?qm-auth=PLACEHOLDER&theme=dark"},
            {"fullQuillMarkUrl", "https://app.example/dashboard?qm-auth=PLACEHOLDER&theme=dark"},
            {"checkoutPagesUrl", "https://app.example/checkout?qm-auth=PLACEHOLDER&theme=dark"},
            {"virtualTerminalUrl", "https://app.example/terminal?qm-auth=PLACEHOLDER"}};
}

// A successful load leaves this history: the login entry, then the page.
QList<Navigation> loginThenPage(const QUrl& url) { return {Navigation::login(), Navigation::feature(url)}; }

// The loading screen of each kind while its login runs.
InitialLoad<Action> loadingOf(Kind kind) {
    // Only the title, icon and page-set name differ between kinds. The other positional fields,
    // including PerformLogin as the retry action, are what a fresh load is expected to carry.
    const auto loading = [](const char* title, const char* icon, const char* pageSet) {
        return InitialLoad<Action>::loading(LoadingState{title, QString::fromLatin1(icon), std::nullopt,
                                                         Actions::PerformLogin{}, false, std::nullopt, pageSet});
    };
    // A kind outside these four cases yields the idle state, so a test of such a kind would expect
    // no loading screen.
    switch (kind) {
    case Kind::paymentForm: return loading("Loading Payment Link", "paymentsIcon", "loading-payment-link");
    case Kind::invoicing: return loading("Loading Invoices", "invoicingIcon", "loading-invoicing");
    case Kind::fullQuillmark: return loading("Loading Dashboard", "fullQuillmarkIcon", "loading-full-quillmark");
    case Kind::checkoutPages: return loading("Loading Checkout Pages", "checkoutPagesIcon", "loading-checkout-pages");
    }
    return InitialLoad<Action>::idle();
}

} // namespace

// Each test walks the feature's store action by action: the state after every action, and
// every action the effects send back, is checked.
class WebFeatureDomainTest : public QObject {
    Q_OBJECT

private slots:
    // performLogin → kind's loading screen → login with the kind's entry point → the rest of
    // the minimum time → the kind's page with the token.
    void mainRoad_data() {
        // The entry point is what the login request body must name, and the page is the URL path
        // picked out of allPages.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QString>("page");
        QTest::newRow("payment form") << Kind::paymentForm << "Payment Link"
                                      << "pay";
        QTest::newRow("invoicing") << Kind::invoicing << "Invoicing"
                                   << "invoices";
        QTest::newRow("full web application") << Kind::fullQuillmark << "Full Quillmark"
                                              << "dashboard";
        QTest::newRow("checkout pages") << Kind::checkoutPages << "Checkout Pages"
                                        << "checkout";
    }
    void mainRoad() {
        QFETCH(Kind, kind);
        QFETCH(QString, entryPoint);
        QFETCH(QString, page);
        DomainFeature feature(kind);
        auto& store = feature.store;
        // With a 3 s minimum and a login answered after 1 s, the page must appear exactly 2 s
        // later.
        feature.minimum = std::chrono::seconds(3);
        feature.answerLogin(loginAnswer(allPages()));

        const QDateTime start = feature.clock->now();
        // Sending PerformLogin records the start time on the test clock and shows the kind's
        // loading screen; the login request goes out from its effect.
        store.send(Actions::PerformLogin{}, [&](State& s) {
            s.loadStart = start;
            s.initialLoad = loadingOf(kind);
        });
        feature.clock->advance(std::chrono::seconds(1)); // the login takes a second
        store.receive(Actions::ReceiveLogin{loggedIn(allPages())});
        // Exactly one tokenLogin request is expected, and its body names the kind's entry point.
        const auto logins = feature.backend->requestsTo(ResourceID::tokenLogin);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].body()->value("entryPoint").toString(), entryPoint);

        // The loading screen stays for the remaining two seconds.
        feature.clock->advance(milliseconds(1999));
        // At 2999 ms after the start nothing is queued, so the wait is not cut short; one more
        // millisecond reaches 3 s and releases GoToURL.
        QCOMPARE(store.pendingActions(), std::size_t(0));
        feature.clock->advance(milliseconds(1));
        // The expected URL is the allPages entry with the qm-auth value swapped for the access
        // token and the theme item kept.
        const QUrl url("https://app.example/" + page + "?qm-auth=" + accessToken() + "&theme=dark");
        store.receive(Actions::GoToURL{url}, [&](State& s) {
            s.initialLoad = InitialLoad<Action>::finished();
            s.navigation = loginThenPage(url);
        });
    }

    // A login slower than the minimum goes on at once.
    void noWaitWhenTheMinimumHasPassed() {
        DomainFeature feature(Kind::invoicing);
        auto& store = feature.store;
        // Here the 2 s login already exceeds the 1 s minimum, so GoToURL follows ReceiveLogin
        // without any further clock advance.
        feature.minimum = std::chrono::seconds(1);
        feature.answerLogin(loginAnswer(allPages()));
        store.send(Actions::PerformLogin{}, [&](State& s) {
            s.loadStart = feature.clock->now();
            s.initialLoad = loadingOf(Kind::invoicing);
        });
        feature.clock->advance(std::chrono::seconds(2));
        store.receive(Actions::ReceiveLogin{loggedIn(allPages())});
        const QUrl url("https://app.example/invoices?qm-auth=" + accessToken() + "&theme=dark");
        store.receive(Actions::GoToURL{url}, [&](State& s) {
            s.initialLoad = InitialLoad<Action>::finished();
            s.navigation = loginThenPage(url);
        });
    }

    // Where the token goes: every "qm-auth" item, in place; no item is added.
    void pageURL_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> token = QStringLiteral("T0K");
        QTest::newRow("auth then another item")
            << "https://a.example/p?qm-auth=x&b=2" << token << "https://a.example/p?qm-auth=T0K&b=2";
        QTest::newRow("two auth items") << "https://a.example/p?qm-auth=1&qm-auth=2" << token
                                        << "https://a.example/p?qm-auth=T0K&qm-auth=T0K";
        QTest::newRow("no auth item") << "https://a.example/p?b=2" << token << "https://a.example/p?b=2";
        QTest::newRow("no query") << "https://a.example/p" << token << "https://a.example/p";
        // Without a token the URL comes back unchanged, qm-auth value included.
        QTest::newRow("no token") << "https://a.example/p?qm-auth=x" << std::optional<QString>()
                                  << "https://a.example/p?qm-auth=x";
    }
    void pageURL() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, expected);
        LoginResponse response;
        // Only the checkoutPages slot is filled, so the invoicing lookup on the next line must
        // give no URL.
        response.webFeatureURLs.checkoutPages = QUrl(url);
        QCOMPARE(WebFeature::pageURL(response, Kind::checkoutPages, token), std::optional<QUrl>(QUrl(expected)));
        QCOMPARE(WebFeature::pageURL(response, Kind::invoicing, token), std::optional<QUrl>());
    }

    // An enrolment answer sets no token: the page opens as the response gave it. No page for
    // the kind: loading ends and nothing is shown.
    void pageAsGivenOrNone_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonObject>("pages");
        QTest::addColumn<bool>("enrolment");
        QTest::addColumn<std::optional<QUrl>>("shown");
        // An enrolment answer carries no access token, so the payment URL is shown with its
        // qm-auth value as given.
        QTest::newRow("enrolment") << Kind::paymentForm << allPages() << true
                                   << std::optional<QUrl>(
                                          QUrl("https://app.example/pay?qm-auth=PLACEHOLDER&theme=dark"));
        // The response lacks a dashboard URL for fullQuillmark, so GoToURL carries no URL and the
        // navigation stays empty.
        QTest::newRow("no page for the kind")
            << Kind::fullQuillmark << QJsonObject{{"invoicingModuleUrl", "https://app.example/invoices"}} << false
            << std::optional<QUrl>();
    }
    void pageAsGivenOrNone() {
        QFETCH(Kind, kind);
        QFETCH(QJsonObject, pages);
        QFETCH(bool, enrolment);
        QFETCH(std::optional<QUrl>, shown);
        DomainFeature feature(kind);
        auto& store = feature.store;
        // No minimum is set here, so GoToURL follows the login without the clock moving.
        feature.answerLogin(loginAnswer(pages, enrolment));
        store.send(Actions::PerformLogin{}, [&](State& s) {
            s.loadStart = feature.clock->now();
            s.initialLoad = loadingOf(kind);
        });
        store.receive(Actions::ReceiveLogin{loggedIn(pages, enrolment)});
        store.receive(Actions::GoToURL{shown}, [&](State& s) {
            s.initialLoad = InitialLoad<Action>::finished();
            // Only a present URL adds the login and page entries.
            if (shown) s.navigation = loginThenPage(*shown);
        });
    }

    // A failed login shows the failure card whose retry logs in again; once the page is up a
    // later login, failed or not, leaves the loading screen finished.
    void failedLoginAndRetry() {
        DomainFeature feature(Kind::invoicing);
        auto& store = feature.store;
        // Matches any ReceiveLogin that holds a failure, so the error value itself is not
        // compared.
        const auto failedLogin = [](const Action& action) {
            const auto* login = std::get_if<Actions::ReceiveLogin>(&action);
            return login && login->result.isFailure();
        };
        // The failure card: its retry action is PerformLogin, and the flag that the fresh loading
        // screen leaves false is true here.
        const LoadingState failure{"Loading\u2026",         std::nullopt, QStringLiteral("Logging in\u2026"),
                                   Actions::PerformLogin{}, true,         std::nullopt,
                                   "loading-login"};
        // A 500 answer makes the login fail.
        feature.answerLogin("{}", 500);
        store.send(Actions::PerformLogin{}, [&](State& s) {
            s.loadStart = feature.clock->now();
            s.initialLoad = loadingOf(Kind::invoicing);
        });
        store.receiveWhere(failedLogin, [&](State& s) { s.initialLoad = InitialLoad<Action>::loading(failure); });

        // The next answer succeeds, and a second passes so that the retry's loadStart differs from
        // the first one.
        feature.answerLogin(loginAnswer(allPages()));
        feature.clock->advance(std::chrono::seconds(1));
        // Retrying restarts the timer and restores the kind's loading screen.
        store.send(failure.retryAction, [&](State& s) {
            s.loadStart = feature.clock->now();
            s.initialLoad = loadingOf(Kind::invoicing);
        });
        store.receive(Actions::ReceiveLogin{loggedIn(allPages())});
        const QUrl url("https://app.example/invoices?qm-auth=" + accessToken() + "&theme=dark");
        store.receive(Actions::GoToURL{url}, [&](State& s) {
            s.initialLoad = InitialLoad<Action>::finished();
            s.navigation = loginThenPage(url);
        });

        // After the page is up, a failed login only moves loadStart. receiveWhere with no change
        // asserts that the finished loading screen and the navigation stay as they are.
        feature.answerLogin("{}", 500);
        feature.clock->advance(std::chrono::seconds(5));
        store.send(Actions::PerformLogin{}, [&](State& s) { s.loadStart = feature.clock->now(); });
        store.receiveWhere(failedLogin);
    }

    // Nothing serialises logins: each successful one appends its own page.
    void twoLoginsTwoPages() {
        DomainFeature feature(Kind::checkoutPages);
        auto& store = feature.store;
        // Both logins answer at 500 ms, before the 1 s minimum, so both pages wait out the last
        // 500 ms.
        feature.minimum = std::chrono::seconds(1);
        // Both logins are out before either answers.
        feature.answerLogin(loginAnswer(allPages()), 200, milliseconds(500));
        store.send(Actions::PerformLogin{}, [&](State& s) {
            s.loadStart = feature.clock->now();
            s.initialLoad = loadingOf(Kind::checkoutPages);
        });
        // The second PerformLogin leaves the state untouched, loadStart included, yet sends its
        // own request.
        store.send(Actions::PerformLogin{});
        QCOMPARE(feature.backend->requestsTo(ResourceID::tokenLogin).size(), 2);
        feature.clock->advance(milliseconds(500));
        store.receive(Actions::ReceiveLogin{loggedIn(allPages())});
        store.receive(Actions::ReceiveLogin{loggedIn(allPages())});
        feature.clock->advance(milliseconds(500));
        const QUrl url("https://app.example/checkout?qm-auth=" + accessToken() + "&theme=dark");
        // The first GoToURL finishes the load and sets the history; the second only appends
        // another page entry.
        store.receive(Actions::GoToURL{url}, [&](State& s) {
            s.initialLoad = InitialLoad<Action>::finished();
            s.navigation = loginThenPage(url);
        });
        store.receive(Actions::GoToURL{url}, [&](State& s) { s.navigation.append(Navigation::feature(url)); });
    }

    // A closed feature does not wait on its login: the request is abandoned and lets go of
    // the client, which the backend, never answering within the test, cannot do.
    void closedFeatureAbandonsItsLogin() {
        // This test uses the live store over a local server, so it waits on real events rather
        // than on the test clock.
        Feature feature(Kind::invoicing);
        // The server holds its answer for 600 000 ms, far beyond the event timeout, so the reply
        // never arrives during the test.
        feature.answerLogin(loginAnswer({}), 200, 600'000);
        feature.send(Actions::PerformLogin{});
        QTRY_COMPARE_WITH_TIMEOUT(feature.server.requestsTo(QStringLiteral("/ttp/v3/login")).size(), 1,
                                  Test::eventTimeoutMs);
        // While the request is outstanding, something besides the fixture holds the API client.
        QVERIFY(feature.api.use_count() > 1);
        // Dropping the store must abandon the request. After that the fixture's pointer is the
        // only owner, and no ReceiveLogin was recorded.
        feature.store.reset();
        QTRY_COMPARE_WITH_TIMEOUT(feature.api.use_count(), 1, Test::eventTimeoutMs);
        QCOMPARE(feature.count<Actions::ReceiveLogin>(), 0);
    }

    void closeDismissesOnce() {
        DomainFeature feature(Kind::paymentForm);
        // Closing calls the environment's dismiss with the given reason, and the recorded list
        // shows a single call.
        feature.store.send(Actions::CloseWebFeature{DismissalReason::userInitiated});
        QCOMPARE(feature.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
    }
};

QTEST_GUILESS_MAIN(WebFeatureDomainTest)
#include "WebFeatureDomainTest.moc"
