/*
 * Checks that each button on the cancellation support screen posts its notification first and then
 * calls the matching action given to the screen. Each tap is tracked once through the tracker
 * passed in. The buttons also work when no page set exists. The observer and both action lambdas
 * append to one shared list, so the list's order is the order of the calls.
 */
#include <QPushButton>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "ScreenTestSupport.h"
#include "SupportScreens/Cancellation/CancellationSupportScreen.h"

using namespace QM;
using namespace QM::SupportScreens;

class CancellationSupportScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a button's object name with the notification expected first and the word its
    // action lambda then appends.
    void eachTapIsTrackedThenSent_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("action");
        QTest::newRow("try again") << "tryAgainButton" << Notifications::cancellationSupportTryAgain() << "tryAgain";
        QTest::newRow("key in") << "keyInManuallyButton" << Notifications::cancellationSupportOpenVirtualTerminal()
                                << "openManualCardEntry";
    }
    void eachTapIsTrackedThenSent() {
        QFETCH(QString, button);
        QFETCH(QString, notification);
        QFETCH(QString, action);
        Test::useSupportedSystem();
        QStringList order;
        // The name-prefix filter keeps other notifications, such as any posted while the screen
        // shows, out of the list. The handle is held in observer for the test's duration.
        auto observer = NotificationCenter::defaultCenter().addObserver({}, [&](const Notification& n) {
            if (n.name.startsWith("co.quillmark.sdk.cancellationSupport")) order << n.name;
        });
        std::optional<SupportContent::Package> package = Test::packageWithSet(
            "cancellation", {Test::page("A", std::nullopt, QStringLiteral("The card was not read"))});
        Test::TestTracker tracked;
        // The first lambda answers try again and the second manual entry. The provider returns the
        // captured optional, which holds a one-page set.
        CancellationSupportScreen screen({[&] { order << "tryAgain"; }, [&] { order << "openManualCardEntry"; }},
                                         tracked.tracker, std::make_shared<TestClock>(), [&] { return package; });
        screen.resize(390, 700);
        screen.show();
        QTest::mouseClick(screen.findChild<QPushButton*>(button), Qt::LeftButton);
        // The notification must already be in the list when the action runs, so the order is
        // checked as well as the contents.
        QCOMPARE(order, (QStringList{notification, action}));
        QCOMPARE(tracked.events->size(), 1); // through the tracker the screen was given
        Test::saveScreenshot(&screen, "cancellation-support");
    }

    void withoutThePageSetTheButtonsStillWork() {
        int tries = 0;
        // The second action is empty and the tracker is default-built. The provider yields no
        // package, so the screen has no page content to show.
        CancellationSupportScreen screen({[&] { ++tries; }, {}}, Tracker(), std::make_shared<TestClock>(),
                                         [] { return std::optional<SupportContent::Package>(); });
        screen.show();
        QTest::mouseClick(screen.findChild<QPushButton*>("tryAgainButton"), Qt::LeftButton);
        QCOMPARE(tries, 1);
    }
};

QTEST_MAIN(CancellationSupportScreenTest)
#include "CancellationSupportScreenTest.moc"
