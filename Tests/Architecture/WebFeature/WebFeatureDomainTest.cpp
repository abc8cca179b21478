#include <QTest>

#include "WebFeatureFixture.h"

using namespace QM;
using namespace QM::WebFeatureTest;

Q_DECLARE_METATYPE(QM::WebFeatureConfiguration::Kind)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using LoadingState = InitialLoad<Action>::LoadingState;
using std::chrono::milliseconds;

// Every kind's page, so that a test sees which one the feature picks.
QJsonObject allPages() {
    return {{"paymentFormModuleUrl", "https://app.example/pay?qm-auth=PLACEHOLDER&theme=dark"},
            {"invoicingModuleUrl", "https://app.example/invoices?qm-auth=PLACEHOLDER&theme=dark"},
            {"fullQuillMarkUrl", "https://app.example/dashboard?qm-auth=PLACEHOLDER&theme=dark"},
            {"checkoutPagesUrl", "https://app.example/checkout?qm-auth=PLACEHOLDER&theme=dark"},
            {"virtualTerminalUrl", "https://app.example/terminal?qm-auth=PLACEHOLDER"}};
}

QList<Navigation> loginThenPage(const QString& url) { return {Navigation::login(), Navigation::feature(QUrl(url))}; }

} // namespace

class WebFeatureDomainTest : public QObject {
    Q_OBJECT

private slots:
    // performLogin → kind's loading screen → login with the kind's entry point → the rest of
    // the minimum time → the kind's page with the token.
    void mainRoad_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("pageSet");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<QString>("page");
        QTest::newRow("payment form") << Kind::paymentForm << "Loading Payment Link" << "paymentsIcon"
                                      << "loading-payment-link" << "Payment Link" << "pay";
        QTest::newRow("invoicing") << Kind::invoicing << "Loading Invoices" << "invoicingIcon" << "loading-invoicing"
                                   << "Invoicing" << "invoices";
        QTest::newRow("full web application") << Kind::fullQuillmark << "Loading Dashboard" << "fullQuillmarkIcon"
                                              << "loading-full-quillmark" << "Full Quillmark" << "dashboard";
        QTest::newRow("checkout pages") << Kind::checkoutPages << "Loading Checkout Pages" << "checkoutPagesIcon"
                                        << "loading-checkout-pages" << "Checkout Pages" << "checkout";
    }
    void mainRoad() {
        QFETCH(Kind, kind);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, pageSet);
        QFETCH(QString, entryPoint);
        QFETCH(QString, page);
        Feature feature(kind);
        feature.minimum = std::chrono::seconds(3);
        feature.answerLogin(loginAnswer(allPages()));

        const QDateTime start = feature.clock->now();
        feature.send(Actions::PerformLogin{});
        QCOMPARE(feature.state().loadStart, start);
        QCOMPARE(feature.state().initialLoad,
                 InitialLoad<Action>::loading(LoadingState{title, icon, std::nullopt, Actions::PerformLogin{}, false,
                                                           std::nullopt, pageSet}));
        feature.clock->advance(std::chrono::seconds(1)); // the login takes a second
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::ReceiveLogin>() == 1; }, 5000));
        const auto logins = feature.server.requestsTo(QStringLiteral("/ttp/v3/login"));
        QCOMPARE(logins.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(logins[0].body).object().value("entryPoint").toString(), entryPoint);

        // The loading screen stays for the remaining two seconds.
        QCOMPARE(feature.state().initialLoad.loadingState()->title, title);
        feature.clock->advance(milliseconds(1999));
        QCOMPARE(feature.count<Actions::GoToURL>(), 0);
        feature.clock->advance(milliseconds(1));
        QCOMPARE(feature.count<Actions::GoToURL>(), 1);
        QVERIFY(feature.state().initialLoad.isFinished());
        QCOMPARE(feature.state().navigation,
                 loginThenPage("https://app.example/" + page + "?qm-auth=" + accessToken() + "&theme=dark"));
    }

    // A login slower than the minimum and a feature without support content both go on at once.
    void noWaitWhenTheMinimumHasPassed() {
        Feature feature(Kind::invoicing);
        feature.minimum = std::chrono::seconds(1);
        feature.answerLogin(loginAnswer(allPages()));
        feature.send(Actions::PerformLogin{});
        feature.clock->advance(std::chrono::seconds(2));
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::GoToURL>() == 1; }, 5000));
        QCOMPARE(feature.clock->pendingSleepers(), std::size_t(0));
    }

    // Where the token goes: every "qm-auth" item, in place; no item is added.
    void pageURL_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> token = QStringLiteral("T0K");
        QTest::newRow("auth then another item") << "https://a.example/p?qm-auth=x&b=2" << token
                                                << "https://a.example/p?qm-auth=T0K&b=2";
        QTest::newRow("two auth items") << "https://a.example/p?qm-auth=1&qm-auth=2" << token
                                        << "https://a.example/p?qm-auth=T0K&qm-auth=T0K";
        QTest::newRow("no auth item") << "https://a.example/p?b=2" << token << "https://a.example/p?b=2";
        QTest::newRow("no query") << "https://a.example/p" << token << "https://a.example/p";
        QTest::newRow("no token") << "https://a.example/p?qm-auth=x" << std::optional<QString>() << "https://a.example/p?qm-auth=x";
    }
    void pageURL() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, token);
        QFETCH(QString, expected);
        LoginResponse response;
        response.webFeatureURLs.checkoutPages = QUrl(url);
        QCOMPARE(WebFeature::pageURL(response, Kind::checkoutPages, token), std::optional<QUrl>(QUrl(expected)));
        QCOMPARE(WebFeature::pageURL(response, Kind::invoicing, token), std::optional<QUrl>());
    }

    // An enrolment answer sets no token: the page opens as the response gave it.
    void enrolmentOpensThePageWithoutAToken() {
        Feature feature(Kind::paymentForm);
        feature.answerLogin(loginAnswer(allPages(), true));
        feature.send(Actions::PerformLogin{});
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::GoToURL>() == 1; }, 5000));
        QCOMPARE(feature.state().navigation, loginThenPage("https://app.example/pay?qm-auth=PLACEHOLDER&theme=dark"));
    }

    // No page for the kind: loading ends and nothing is shown.
    void noPageForTheKind() {
        Feature feature(Kind::fullQuillmark);
        feature.answerLogin(loginAnswer({{"invoicingModuleUrl", "https://app.example/invoices"}}));
        feature.send(Actions::PerformLogin{});
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::GoToURL>() == 1; }, 5000));
        QVERIFY(feature.actions.contains(Action(Actions::GoToURL{std::nullopt})));
        QCOMPARE(feature.state().navigation, QList<Navigation>{Navigation::login()});
        QVERIFY(feature.state().initialLoad.isFinished());
    }

    // A failed login shows the failure card whose retry logs in again; once the page is up a
    // later login, failed or not, leaves the loading screen finished.
    void failedLoginAndRetry() {
        Feature feature(Kind::invoicing);
        feature.answerLogin("{}", 500);
        feature.send(Actions::PerformLogin{});
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::ReceiveLogin>() == 1; }, 5000));
        const LoadingState failure{"Loading\u2026", std::nullopt, QStringLiteral("Logging in\u2026"), Actions::PerformLogin{},
                                   true, std::nullopt, "loading-login"};
        QCOMPARE(feature.state().initialLoad, InitialLoad<Action>::loading(failure));
        QCOMPARE(feature.state().navigation, QList<Navigation>{Navigation::login()});
        QCOMPARE(feature.count<Actions::GoToURL>(), 0);

        feature.answerLogin(loginAnswer(allPages()));
        feature.send(failure.retryAction);
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::GoToURL>() == 1; }, 5000));
        QVERIFY(feature.state().initialLoad.isFinished());

        feature.server.clearRoutes();
        feature.answerLogin("{}", 500);
        feature.clock->advance(std::chrono::seconds(5));
        feature.send(Actions::PerformLogin{});
        QCOMPARE(feature.state().loadStart, feature.clock->now());
        QVERIFY(feature.state().initialLoad.isFinished());
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::ReceiveLogin>() == 3; }, 5000));
        QVERIFY(feature.state().initialLoad.isFinished());
        QCOMPARE(feature.state().navigation.size(), 2);
    }

    // Nothing serialises logins: each successful one appends its own page.
    void twoLoginsTwoPages() {
        Feature feature(Kind::checkoutPages);
        feature.answerLogin(loginAnswer(allPages()));
        feature.send(Actions::PerformLogin{});
        feature.send(Actions::PerformLogin{});
        QVERIFY(QTest::qWaitFor([&] { return feature.count<Actions::GoToURL>() == 2; }, 5000));
        QCOMPARE(feature.server.requestsTo(QStringLiteral("/ttp/v3/login")).size(), 2);
        QCOMPARE(feature.state().navigation.size(), 3);
    }

    void closeDismissesOnce() {
        Feature feature(Kind::paymentForm);
        const State before = feature.state();
        feature.send(Actions::CloseWebFeature{DismissalReason::userInitiated});
        QCOMPARE(feature.dismissals, QList<DismissalReason>{DismissalReason::userInitiated});
        QCOMPARE(feature.state(), before);
    }
};

QTEST_GUILESS_MAIN(WebFeatureDomainTest)
#include "WebFeatureDomainTest.moc"
