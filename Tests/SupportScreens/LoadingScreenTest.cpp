/*
 * Tests LoadingScreen through a minimal flow store whose state holds an InitialLoad and whose
 * reducer counts every action as a retry. makeScreen scopes that store to the InitialLoad with
 * LoadingScreenStore::scopeFrom and shows a screen with a package provider, a test clock and a
 * tracker. setLoad changes the flow's state and publishes it, and the scoped store and the screen
 * follow. The tests cover empty idle and finished states, progress defaults and animation, full
 * versus compact layout depending on whether a page set exists, the fixed failure card with its
 * call-us link, and how parent actions are handed on.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Core/Store.h"
#include "ScreenTestSupport.h"
#include "SupportScreens/Common/SupportPhone.h"
#include "SupportScreens/Loading/LoadingScreen.h"
#include "SupportScreens/PageSet/PageSetView.h"
#include "UI/URLOpener.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;

namespace {
// A flow of its own: its state holds the loading state, its one action is a retry.
struct Retry {
    friend bool operator==(const Retry&, const Retry&) = default;
};
using FlowAction = std::variant<Retry>;
struct FlowState {
    // The only part of the state the scoped store exposes to the screen.
    InitialLoad<FlowAction> initialLoad;
    // Counts actions that reach the reducer; the tests read it to see whether the screen sent
    // anything.
    int retries = 0;
    friend bool operator==(const FlowState&, const FlowState&) = default;
};
struct FlowEnvironment {};
using FlowStore = Store<FlowState, FlowAction, FlowEnvironment>;

// Every loading state here shares the title checked on screen, a Retry action and the set key the
// compact layout looks up. Only the message, progress and failure flag vary.
InitialLoad<FlowAction> loading(const QString& message, std::optional<int> progress, bool failure = false) {
    return InitialLoad<FlowAction>::loading({QStringLiteral("Setting up Tap to Pay"), std::nullopt, message, Retry{},
                                             failure, progress, QStringLiteral("loading-ttp")});
}
} // namespace

class LoadingScreenTest : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<FlowStore> flow_;
    std::optional<Package> package_;
    std::shared_ptr<TestClock> clock_;
    Test::TestTracker tracked_;

    std::unique_ptr<LoadingScreen<FlowAction>> makeScreen() {
        auto scoped = LoadingScreenStore<FlowAction>::scopeFrom<FlowState, FlowEnvironment>(
            flow_, [](const FlowState& s) { return s.initialLoad; });
        auto screen = std::make_unique<LoadingScreen<FlowAction>>(
            scoped, [this] { return package_; }, clock_, tracked_.tracker);
        screen->resize(390, 700);
        screen->show();
        return screen;
    }
    void setLoad(InitialLoad<FlowAction> load) {
        // The flow changes its own state; the scoped store follows.
        flow_->stateSubject().mutableValue().initialLoad = std::move(load);
        flow_->stateSubject().publish();
    }

private slots:
    void init() {
        Test::useSupportedSystem();
        clock_ = std::make_shared<TestClock>();
        package_.reset();
        // The reducer ignores which action arrived and returns no effect, so retries equals the
        // number of actions sent.
        flow_ = FlowStore::make(
            FlowState{},
            Reducer<FlowState, FlowAction, FlowEnvironment>([](FlowState& s, const FlowAction&, FlowEnvironment&) {
                ++s.retries;
                return std::optional<Effect<FlowAction>>();
            }),
            FlowEnvironment{});
    }

    // The default state is idle and, like the finished one, shows neither a title nor a progress
    // bar.
    void idleAndFinishedAreEmpty() {
        auto screen = makeScreen();
        QVERIFY(!screen->findChild<QLabel*>("loading-title"));
        setLoad(InitialLoad<FlowAction>::finished());
        QVERIFY(!screen->findChild<QLabel*>("loading-title"));
        QVERIFY(!screen->findChild<QProgressBar*>("progress"));
        Test::saveScreenshot(screen.get(), "loading-finished");
    }

    void progressDefaultsToFivePercent_data() {
        QTest::addColumn<std::optional<int>>("progress");
        QTest::addColumn<int>("shown");
        // Without a progress value the bar shows 5, even though the message text says 0%.
        QTest::newRow("absent") << std::optional<int>() << 5;
        QTest::newRow("half") << std::optional<int>(50) << 50;
        QTest::newRow("full") << std::optional<int>(100) << 100;
    }
    void progressDefaultsToFivePercent() {
        QFETCH(std::optional<int>, progress);
        QFETCH(int, shown);
        setLoad(loading(QStringLiteral("Preparing card reader… %1%").arg(progress.value_or(0)), progress));
        auto screen = makeScreen();
        QTRY_COMPARE_WITH_TIMEOUT(screen->findChild<QProgressBar*>("progress")->value(), shown, Test::eventTimeoutMs);
    }

    // Quick steps never leave older moves running: the bar settles on the percentage the text shows.
    void theBarFollowsItsText() {
        // Three steps are sent back to back. Each leaves exactly one running animation, so an
        // older one never keeps moving the bar, and the bar settles on the last step, 40, not the
        // highest.
        setLoad(loading(QStringLiteral("Preparing card reader… 10%"), 10));
        auto screen = makeScreen();
        auto* bar = screen->findChild<QProgressBar*>("progress");
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 10, Test::eventTimeoutMs);
        const auto running = [bar] {
            int count = 0;
            for (auto* move : bar->findChildren<QPropertyAnimation*>())
                count += move->state() == QAbstractAnimation::Running;
            return count;
        };
        for (int step : {30, 60, 40}) {
            setLoad(loading(QStringLiteral("Preparing card reader… %1%").arg(step), step));
            QCOMPARE(running(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(running(), 0, Test::eventTimeoutMs);
        QCOMPARE(bar->value(), 40);
    }

    void fullLayoutWithoutThePageSetCompactWithIt() {
        setLoad(loading(QStringLiteral("Preparing card reader… 40%"), 40));
        auto full = makeScreen();
        QCOMPARE(full->findChild<QLabel*>("loading-title")->text(), QStringLiteral("Setting up Tap to Pay"));
        QCOMPARE(full->findChild<QLabel*>("loading-message")->text(), QStringLiteral("Preparing card reader… 40%"));
        QVERIFY(!full->findChild<PageSetView*>());
        Test::saveScreenshot(full.get(), "loading-full");

        // The second screen is built after a package with the screen's set key exists, so it lays
        // out compactly with a two-page carousel.
        package_ = Test::packageWithSet("loading-ttp", {Test::page("A", 3), Test::page("B", 3)});
        auto compact = makeScreen();
        auto* carousel = compact->findChild<PageSetView*>();
        QVERIFY(carousel);
        QCOMPARE(carousel->pageCount(), 2);
        Test::saveScreenshot(compact.get(), "loading-compact");

        // A new message updates in place: same carousel, rotation not restarted.
        clock_->advance(std::chrono::seconds(3));
        QCOMPARE(carousel->selectedTab(), 1);
        setLoad(loading(QStringLiteral("Preparing card reader… 80%"), 80));
        QCOMPARE(compact->findChild<PageSetView*>(), carousel);
        QCOMPARE(carousel->selectedTab(), 1);
        QCOMPARE(compact->findChild<QLabel*>("loading-message")->text(), QStringLiteral("Preparing card reader… 80%"));
    }

    // A package assigned while the screen shows is not picked up until the next state change is
    // published.
    void aPackageArrivingLaterShowsAtTheNextChange() {
        setLoad(loading(QStringLiteral("a"), 10));
        auto screen = makeScreen();
        package_ = Test::packageWithSet("loading-ttp", {Test::page("A", 3)});
        QVERIFY(!screen->findChild<PageSetView*>());
        setLoad(loading(QStringLiteral("b"), 20));
        QVERIFY(screen->findChild<PageSetView*>());
    }

    void failureShowsTheFixedCardAndCallsUs() {
        QList<QUrl> opened;
        // URL opens are captured instead of performed; the handler is cleared at the end so later
        // tests get the default.
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        int wentWrong = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(Notifications::somethingWentWrong(),
                                                                        [&](const Notification&) { ++wentWrong; });
        // With the failure flag set, the screen shows fixed texts whatever the message says,
        // offers no primary action and posts one somethingWentWrong notification. Its call-us
        // button opens a tel URL.
        setLoad(loading(QStringLiteral("whatever the flow said"), 30, true));
        auto screen = makeScreen();
        QCOMPARE(screen->findChild<QLabel*>("messageTitle")->text(), QStringLiteral("Something Went Wrong"));
        QCOMPARE(screen->findChild<QLabel*>("messageText")->text(), QStringLiteral("Please try again"));
        QVERIFY(!screen->findChild<QLabel*>("loading-title"));
        QVERIFY(!screen->findChild<QPushButton*>("messagePrimaryAction"));
        QCOMPARE(LoadingScreenView::callUsTitle(),
                 QStringLiteral("If this problem persists, call us toll-free at (800) 555-0199for assistance."));
        QCOMPARE(wentWrong, 1);
        QTest::mouseClick(screen->findChild<QPushButton*>("messageCallUsAction"), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl("tel://8005550199")});
        Test::saveScreenshot(screen.get(), "loading-failure");
        UI::URLOpener::setHandler({});
        QCOMPARE(flow_->state().retries, 0); // the screen sends nothing
    }

    void theScopedStoreHandsActionsToTheFlow() {
        auto scoped = LoadingScreenStore<FlowAction>::scopeFrom<FlowState, FlowEnvironment>(
            flow_, [](const FlowState& s) { return s.initialLoad; });
        // A PerformParentAction wraps the flow's own Retry. Sending it through the scoped store
        // reaches the flow's reducer, which raises retries to 1.
        const LoadingScreenStore<FlowAction>::ViewAction retry =
            LoadingScreenStore<FlowAction>::PerformParentAction{Retry{}};
        scoped->send(retry);
        QCOMPARE(flow_->state().retries, 1);
        // description formats the wrapped action with the describer it is given.
        QCOMPARE(LoadingScreenStore<FlowAction>::description(retry,
                                                             [](const FlowAction&) { return QStringLiteral("retry"); }),
                 QStringLiteral("performParentAction(retry)"));
        setLoad(loading(QStringLiteral("x"), 1));
        // After setLoad, the scoped store's state mirrors the flow's new initialLoad.
        QCOMPARE(scoped->state().initialLoad, loading(QStringLiteral("x"), 1));
    }
};

QTEST_MAIN(LoadingScreenTest)
#include "LoadingScreenTest.moc"
