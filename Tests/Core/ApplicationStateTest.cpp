#include <QtTest>

#include <QGuiApplication>

#include "Core/ApplicationState.h"
#include "Core/NotificationCenter.h"

using namespace QM;
using namespace QM::Core;

Q_DECLARE_METATYPE(QList<Qt::ApplicationState>)

namespace {

// Counts the foreground and background notifications while it lives.
struct Counts {
    int foreground = 0;
    int background = 0;
    Subscription foregroundSubscription = NotificationCenter::defaultCenter().addObserver(
        ApplicationState::willEnterForegroundNotification(), [this](const Notification&) { ++foreground; });
    Subscription backgroundSubscription = NotificationCenter::defaultCenter().addObserver(
        ApplicationState::didEnterBackgroundNotification(), [this](const Notification&) { ++background; });
};

void report(Qt::ApplicationState state) { emit qGuiApp->applicationStateChanged(state); }

} // namespace

// The application's state changes as Qt reports them, and what the kit makes of them.
class ApplicationStateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { NotificationCenter::defaultCenter(); }

    // Losing the focus (a dialog, a menu, another window) is not the background: the reader and
    // its session stay, so the flow can charge as soon as the focus is back.
    void onlyHiddenOrSuspendedIsTheBackground_data() {
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        QTest::addColumn<int>("backgrounds");
        QTest::addColumn<int>("foregrounds");
        QTest::newRow("focus lost and back")
            << QList<Qt::ApplicationState>{Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationInactive,
                                           Qt::ApplicationActive}
            << 0 << 0;
        QTest::newRow("hidden by way of inactive")
            << QList<Qt::ApplicationState>{Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationInactive,
                                           Qt::ApplicationActive}
            << 1 << 1;
        QTest::newRow("suspended, then hidden, then back")
            << QList<Qt::ApplicationState>{Qt::ApplicationSuspended, Qt::ApplicationHidden, Qt::ApplicationActive} << 1
            << 1;
        QTest::newRow("hidden and not back") << QList<Qt::ApplicationState>{Qt::ApplicationHidden} << 1 << 0;
    }
    void onlyHiddenOrSuspendedIsTheBackground() {
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(int, backgrounds);
        QFETCH(int, foregrounds);
        report(Qt::ApplicationActive);
        Counts counts;
        for (const auto state : states) report(state);
        QCOMPARE(counts.background, backgrounds);
        QCOMPARE(counts.foreground, foregrounds);
        report(Qt::ApplicationActive);
    }
};

QTEST_MAIN(ApplicationStateTest)
#include "ApplicationStateTest.moc"
