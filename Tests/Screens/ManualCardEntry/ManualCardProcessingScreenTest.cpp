/*
 * Tests the screen that runs the keyed card's challenge, card reference and device-data collection
 * before the payment, against the local server a KeyedCharge sets up. Processing takes the flow to
 * the card form, sends StartManualCardProcessor with the test card, builds the screen on the
 * flow's store and waits until the challenge page has been asked for. Each test changes routes or
 * the challenge script first, then checks the actions the flow recorded, the requests the server
 * saw and where navigation ended. The flow's clock is moved by hand to drive warnings and the
 * time-out, and capturingStandardOutput points the process's standard output at a file to read
 * what the screen printed.
 */
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QTest>

#include "Core/NotificationCenter.h"
#include "Screens/Common/Spinner.h"
#include "Screens/ManualCardEntry/ChallengePage.h"
#include "Screens/ManualCardEntry/ManualCardProcessingScreen.h"
#include "Screens/ManualCardEntry/ManualCardFixture.h"
#include "Harness/HostileText.h"
#include "Harness/TestOutput.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::ManualCardTest;
using ErrorKind = ManualCardEntryError::Kind;

namespace {

// The keyed charge with the processing screen built by hand on the flow's store, so the screen can
// be searched and grabbed directly.
struct Processing : KeyedCharge {
    std::unique_ptr<ManualCardProcessingScreen> screen;

    // From the card form to the processing screen, which starts the challenge.
    bool start() {
        if (!reachForm()) return false;
        flow.send(Actions::StartManualCardProcessor{testCard()});
        screen =
            std::make_unique<ManualCardProcessingScreen>(Screens::ManualCardProcessingViewStore::scope(flow.store));
        screen->resize(390, 844);
        screen->show();
        // Returns only after the challenge page has been requested, or false after the event
        // time-out, so a challenge route set after start() would come too late for this attempt.
        return waitUntil([this] { return !flow.server.requestsTo(challengePath).isEmpty(); });
    }

    // True once any ManualCardEntryFailed has been sent, whichever attempt sent it.
    bool failed() const { return flow.count<Actions::ManualCardEntryFailed>() > 0; }
    std::optional<ManualCardEntryError> failure() const {
        // The error of the last failure, or nothing when none was sent.
        if (const auto a = flow.last<Actions::ManualCardEntryFailed>()) return a->error;
        return std::nullopt;
    }
    int cardRefRequests() const { return flow.server.requestsTo(cardRefPath).size(); }
};

// The actions this screen sends, by name, in order.
QStringList screenActions(const ServedFlow& flow) {
    QStringList names;
    // Only these three action kinds are named; every other action in the flow is skipped, so the
    // list shows just this screen's own steps in the order they were sent.
    for (const auto& action : flow.actions) {
        if (std::holds_alternative<Actions::SetCardRef>(action)) names << "setCardRef";
        if (std::holds_alternative<Actions::SetKountSessionID>(action)) names << "setKountSessionID";
        if (std::holds_alternative<Actions::ManualCardEntryFailed>(action)) names << "manualCardEntryFailed";
    }
    return names;
}

// `text` as a script's string literal.
QString scriptString(const QString& text) {
    // A one-element JSON array is written compactly and its brackets are cut off, leaving a
    // quoted, escaped literal a script can read: for a"b the array is ["a\"b"] and the result is
    // "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Standard output, kept in a file while `run` is called.
template <class F>
QString capturingStandardOutput(F run) {
    QTemporaryFile file;
    // If no temporary file can be had, `run` is never called and the empty text is returned.
    if (!file.open()) return {};
    // Flushed first so output buffered before the call does not land in the file.
    std::fflush(stdout);
    // The real standard output is kept on a spare descriptor and put back after `run`.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    run();
    // Flushed again so everything `run` printed reaches the file before the descriptor is
    // restored.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Each test builds its own Processing, so routes, settings overrides and the clock start afresh
// every time.
class ManualCardProcessingScreenTest : public QObject {
    Q_OBJECT
private slots:
    void keyedCardIsCharged() {
        Processing p;
        QVERIFY(p.start());
        // The large turning indicator, not a bar.
        QVERIFY(!p.screen->findChild<QProgressBar*>());
        auto* spinner = p.screen->findChild<Screens::ActivityIndicator*>("processingSpinner");
        QVERIFY(spinner && spinner->isVisible() && spinner->isAnimating());
        p.screen->grab().save(Test::outputDirectory() + "/ManualCardProcessing.png");
        // Waits for either outcome, so a failure ends the wait at once and is reported by the next
        // check instead of by a time-out.
        QVERIFY(KeyedCharge::waitUntil([&] { return p.flow.count<Actions::TransactionComplete>() > 0 || p.failed(); }));
        QVERIFY(!p.failed());
        QCOMPARE(screenActions(p.flow), (QStringList{"setCardRef", "setKountSessionID"}));
        const auto cardRef = p.flow.server.requestsTo(cardRefPath);
        QCOMPARE(cardRef.size(), 1);
        // TOKEN-1 is the token the default challenge script posts, so the challenge's answer
        // travels as this header.
        QCOMPARE(cardRef[0].header("X-Criminal-ID"), QStringLiteral("TOKEN-1"));
        const auto collect = ServedFlow::body(p.flow.server.requestsTo("/collect").last());
        QCOMPARE(collect["merchantId"].toString(), QStringLiteral("K1"));
        QCOMPARE(collect["environment"].toInt(), 1); // the merchant's options say TEST
        const auto payment = p.flow.server.requestsTo("/ttp/v3/transactions/direct-payment");
        QCOMPARE(payment.size(), 1);
        const QJsonObject body = ServedFlow::body(payment[0]);
        QCOMPARE(body["cardRef"].toString(), QStringLiteral("REF-777"));
        // The payment must carry the same session the collector was given.
        QCOMPARE(body["kountSessionId"].toString(), collect["sessionId"].toString());
        // Once the challenge has answered, the cap no longer applies.
        p.flow.clock->advance(std::chrono::seconds(90));
        QVERIFY(!p.failed());
    }

    void challengeAnswers_data() {
        QTest::addColumn<QString>("script");
        // Any value of 0 or more is an ErrorKind the screen must fail with; no card reference is
        // then requested.
        QTest::addColumn<int>("failure"); // -1: goes on to the card reference
        QTest::addColumn<bool>("withToken");
        // Codes starting 300 or 600 let the charge go on without a token; every other code, empty
        // included, fails the challenge.
        QTest::newRow("error 300 goes on without a token")
            << post("turnstileErrorHandler", "{error: '300030'}") << -1 << false;
        QTest::newRow("error 600 goes on without a token")
            << post("turnstileErrorHandler", "{error: '600010'}") << -1 << false;
        QTest::newRow("other error code")
            << post("turnstileErrorHandler", "{error: '110200'}") << int(ErrorKind::turnstileError) << false;
        QTest::newRow("empty error code")
            << post("turnstileErrorHandler", "{error: ''}") << int(ErrorKind::turnstileError) << false;
        QTest::newRow("error without a code")
            << post("turnstileErrorHandler", "{code: 1}") << int(ErrorKind::turnstileNoErrorInJSON) << false;
        QTest::newRow("token as a plain string")
            << post("turnstileTokenHandler", "'TOKEN'") << int(ErrorKind::turnstileNoTokenInJSON) << false;
        QTest::newRow("token that is not text")
            << post("turnstileTokenHandler", "{token: 5}") << int(ErrorKind::turnstileNoTokenInJSON) << false;
        QTest::newRow("unknown message") << post("somethingElse", "{token: 'T'}")
                                         << int(ErrorKind::turnstileBadMessageName) << false;
    }
    void challengeAnswers() {
        QFETCH(QString, script);
        QFETCH(int, failure);
        QFETCH(bool, withToken);
        Processing p;
        p.challenge(script);
        QVERIFY(p.start());
        if (failure >= 0) {
            QVERIFY(KeyedCharge::waitUntil([&] { return p.failed(); }));
            QCOMPARE(p.failure()->kind, ErrorKind(failure));
            QCOMPARE(p.cardRefRequests(), 0);
            // Back to the card form.
            QCOMPARE(p.flow.state().navigation.stack().back().kind, Kind::manualCardEntry);
            return;
        }
        QVERIFY(KeyedCharge::waitUntil([&] { return p.cardRefRequests() > 0; }));
        // All rows here go on without a token, so the card-reference request must carry no
        // challenge header.
        QCOMPARE(p.flow.server.requestsTo(cardRefPath)[0].headers.contains("x-criminal-id"), withToken);
    }

    void cardRefAndCollectorFailures_data() {
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        QTest::newRow("card reference refused") << cardRefPath << 500 << "cardRefError(\"cardRefHttpError\")";
        QTest::newRow("card reference missing") << cardRefPath << 200 << "cardRefNotFoundError";
        QTest::newRow("collector refused")
            << "/collect" << 503 << "kountError(\"The collector answered with status 503.\")";
    }
    void cardRefAndCollectorFailures() {
        QFETCH(QString, failingPath);
        QFETCH(int, status);
        QFETCH(QString, description);
        Processing p;
        const QByteArray body =
            status == 200 ? cardRefAnswer().replace("\"CardRef\":\"REF-777\",", "") : QByteArray("{}");
        // This route takes the place of the one KeyedCharge set for the same path.
        p.flow.server.route("POST", failingPath, [=](const auto&) { return Reply(status, body); });
        QVERIFY(p.start());
        QVERIFY(KeyedCharge::waitUntil([&] { return p.failed(); }));
        QCOMPARE(p.failure()->description(), description);
        QCOMPARE(p.flow.count<Actions::StartTransaction>(), 1); // only the form's, none from this screen
        QVERIFY(p.flow.server.requestsTo("/ttp/v3/transactions/direct-payment").isEmpty());
        // The failure shows the declined sheet and no payment request is made.
        QVERIFY(p.flow.state().isShowingTransactionDeclined);
    }

    // The challenge page writes the error code and the message's keys: each reaches the console
    // quoted, escaped and cut, on the line it belongs to. A short value comes from the page itself;
    // one of megabytes would only cost the web engine its time (tens of seconds on a loaded
    // machine), so the screen is handed it as the page hands over its messages.
    void challengeTextsCannotForgeLines_data() {
        QTest::addColumn<QString>("value");
        for (const auto& hostile : Test::hostileTexts()) QTest::newRow(hostile.name) << hostile.value;
    }
    void challengeTextsCannotForgeLines() {
        QFETCH(QString, value);
        Processing p;
        // Values up to 64 KiB go through the page's own script; longer ones are emitted straight
        // from the ChallengePage as a message.
        const bool fromThePage = value.size() <= 64 * 1024;
        if (fromThePage) {
            const QString text = scriptString(value);
            // The value is both the error code and a key of the message, so it reaches both
            // printed lines.
            p.challenge(post("turnstileErrorHandler", QStringLiteral("{error: %1, [%1]: 1}").arg(text)));
        } else {
            p.challenge(QString());
        }
        bool failed = false;
        // start() and the wait run inside the capture so every line the screen prints is read
        // back.
        const QString printed = capturingStandardOutput([&] {
            if (!p.start()) return;
            if (!fromThePage) {
                auto* page = p.screen->findChild<ChallengePage*>();
                if (!page) return;
                emit page->scriptMessage(QStringLiteral("turnstileErrorHandler"),
                                         QVariantMap{{QStringLiteral("error"), value}, {value, 1}});
            }
            failed = KeyedCharge::waitUntil([&] { return p.failed(); });
        });
        QVERIFY(failed);
        QCOMPARE(p.failure()->kind, ErrorKind::turnstileError);
        int seen = 0;
        // Only the two lines that carry page text are checked; others in the output are skipped.
        for (const QString& line : printed.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("*** Turnstile error code: ")) &&
                !line.startsWith(QStringLiteral("*** Got message named ")))
                continue;
            ++seen;
            QVERIFY2(Test::hostileLineFault(line, 800).isEmpty(), qPrintable(line.left(300)));
            // For values shorter than 60 characters the printed line must still contain the word
            // FORGED.
            if (value.size() < 60) QVERIFY2(line.contains(QStringLiteral("FORGED")), qPrintable(line));
        }
        // Exactly two such lines: one for the code and one for the message's keys, neither split
        // into more lines.
        QCOMPARE(seen, 2);
    }

    void silentChallengeWarnsThenTimesOut() {
        Processing p;
        p.challenge(QString());
        int warnings = 0;
        const auto observer = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("co.quillmark.sdk.screenTimerWarning"), [&](const Notification&) { ++warnings; });
        QVERIFY(p.start());
        // No warning at 29 s, the first at 30 s; three more come in the next 45 s, four by 75 s,
        // and the time-out arrives at 76 s.
        p.flow.clock->advance(std::chrono::seconds(29));
        QCOMPARE(warnings, 0);
        p.flow.clock->advance(std::chrono::seconds(1));
        QCOMPARE(warnings, 1);
        p.flow.clock->advance(std::chrono::seconds(45));
        QCOMPARE(warnings, 4);
        QVERIFY(!p.failed());
        p.flow.clock->advance(std::chrono::seconds(1));
        QCOMPARE(p.failure(), ManualCardEntryError::of(ErrorKind::timeout));
        // A challenge that never answered never leads to a card-reference request.
        QCOMPARE(p.cardRefRequests(), 0);
    }

    // Only the challenge page's own main frame may answer. Each page ends with a message of
    // its own (an error code); a forged token from elsewhere would have arrived first.
    void foreignMessagesAreRefused_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("foreignPath");
        QTest::newRow("frame of another origin")
            << QString("<iframe src='FOREIGN/frame' onload=\"" + post("turnstileErrorHandler", "{error: '110'}") +
                       "\"></iframe>")
            << "/frame";
        QTest::newRow("navigation to another origin")
            << QString("<script>location.href = 'FOREIGN/away'; setTimeout(function () { " +
                       post("turnstileErrorHandler", "{error: '110'}") + " }, 500);</script>")
            << "/away";
    }
    void foreignMessagesAreRefused() {
        QFETCH(QString, page);
        QFETCH(QString, foreignPath);
        Processing p;
        // The same server under the host name localhost, put in place of FOREIGN in each row's
        // page.
        const QString foreign = QStringLiteral("http://localhost:%1").arg(p.flow.server.port());
        // The forged token is sent both through the message handler and as an event on the parent
        // document, each in its own try so one refused channel does not stop the other.
        const QString forge =
            "<script>try { " + post("turnstileTokenHandler", "{token: 'FORGED'}") +
            " } catch (e) {} try { parent.document.dispatchEvent(new CustomEvent('qm-script-message', "
            "{detail: JSON.stringify({name: 'turnstileTokenHandler', body: {token: 'FORGED'}})})); } catch (e) "
            "{}</script>";
        p.flow.server.route("GET", challengePath,
                            [=](const auto&) { return html(QString(page).replace("FOREIGN", foreign)); });
        p.flow.server.route("GET", foreignPath, [=](const auto&) { return html(forge); });
        QVERIFY(p.start());
        QVERIFY(KeyedCharge::waitUntil([&] { return p.failed(); }));
        // The failure is the challenge page's own error 110; a forged token, had it been taken,
        // would have led to a card-reference request instead.
        QCOMPARE(p.failure(), ManualCardEntryError::of(ErrorKind::turnstileError));
        QCOMPARE(p.cardRefRequests(), 0);
        QCOMPARE(p.flow.count<Actions::SetCardRef>(), 0);
    }

    // As the application's loop returns the kit ends its pages, the challenge's among them: an end,
    // not a failure of the challenge, whether its page had loaded or was still loading.
    void quittingEndsTheChallengeWithNoFailure_data() {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded") << true;
        QTest::newRow("loading") << false;
    }
    void quittingEndsTheChallengeWithNoFailure() {
        QFETCH(bool, loaded);
        Processing p;
        // A hold that is never released, so the challenge page stays loading when `loaded` is
        // false.
        const auto never = std::make_shared<Test::TestServer::Hold>();
        p.flow.server.route("GET", challengePath, [=](const auto&) {
            Reply reply = html(QStringLiteral("<script>document.title = 'waiting';</script>"));
            if (!loaded) reply.hold = never;
            return reply;
        });
        // An error, or a warning of a screen that waits too long, would each be told as a notification.
        int errors = 0;
        // Registered with no name, and counts any notification whose name contains error or
        // Warning.
        const auto observer = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& n) {
            errors += n.name.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
                      n.name.contains(QLatin1String("Warning"));
        });
        QVERIFY(p.start());
        QPointer<ChallengePage> page = p.screen->findChild<ChallengePage*>();
        QVERIFY(page);
        if (loaded) QVERIFY(KeyedCharge::waitUntil([&] { return page->title() == QLatin1String("waiting"); }));
        // Emits aboutToQuit directly and at once, as the application's loop would on returning.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        // The QPointer is null only if the page was destroyed by the quit.
        QVERIFY(!page);
        // Delivers posted events, deferred deletions among them, so anything the ending queued has
        // run before the checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Nor does the challenge's time-out come later: it ended with the page.
        p.flow.clock->advance(std::chrono::seconds(90));
        QCoreApplication::sendPostedEvents();
        QVERIFY(!p.failed());
        QCOMPARE(errors, 0);
        QCOMPARE(p.cardRefRequests(), 0);
    }
};

QTEST_MAIN(ManualCardProcessingScreenTest)
#include "ManualCardProcessingScreenTest.moc"
