/*
 * Tests the shared DomainReachabilityManager against one port where a local test server listens
 * and one port that is closed. Each test starts monitoring with a callback that records what it
 * reports. It waits with QTRY for the first report, then waits longer to show that later probes
 * with no change report nothing more. It stops monitoring before it ends, because the manager is
 * one shared instance for every test.
 */
#include <QTcpServer>
#include <QtTest>

#include "Core/Setting.h"
#include "SupportContent/DomainReachabilityManager.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::SupportContent;

using Test::TestServer;

class ReachabilityTest : public QObject {
    Q_OBJECT
private slots:
    // Set before any test touches the shared manager, so each short wait spans several probes: 350
    // ms at 100 ms is about three.
    void initTestCase() { Setting::setOverride(QStringLiteral("REACHABILITY_INTERVAL_MS"), QStringLiteral("100")); }

    void reportsReachableAndUnreachableHosts() {
        Test::TestServer server;
        auto& manager = DomainReachabilityManager::shared();
        const QString up = QStringLiteral("127.0.0.1:%1").arg(server.port());
        const QString down = QStringLiteral("127.0.0.1:%1").arg(TestServer::closedPort());
        QList<bool> upReports, downReports;
        QVERIFY(manager.startMonitoring(up, [&](bool r) { upReports << r; }).isSuccess());
        QVERIFY(manager.startMonitoring(down, [&](bool r) { downReports << r; }).isSuccess());
        QTRY_COMPARE_WITH_TIMEOUT(upReports, QList<bool>{true}, Test::eventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(downReports, QList<bool>{false}, Test::eventTimeoutMs);
        QTest::qWait(350); // more probes, no change: no more reports
        QCOMPARE(upReports.size(), 1);

        // Stopping one leaves the other watched.
        manager.stopMonitoring(down);
        QVERIFY(!manager.isMonitoring(down));
        QVERIFY(manager.isMonitoring(up));
        manager.stopMonitoring(up);
        // Both stops leave the shared manager with nothing watched, so no probe of these ports
        // runs on into later tests.
        QCOMPARE(manager.monitoredCount(), std::size_t(0));
    }

    void aSecondStartReplacesTheFirst() {
        Test::TestServer server;
        auto& manager = DomainReachabilityManager::shared();
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        int first = 0, second = 0;
        QVERIFY(manager.startMonitoring(host, [&](bool) { ++first; }).isSuccess());
        // Starting the same host again swaps the callback instead of adding a second entry, so the
        // count stays 1 and only the second callback ever fires.
        QVERIFY(manager.startMonitoring(host, [&](bool) { ++second; }).isSuccess());
        QCOMPARE(manager.monitoredCount(), std::size_t(1));
        QTRY_COMPARE_WITH_TIMEOUT(second, 1, Test::eventTimeoutMs);
        QTest::qWait(250);
        QCOMPARE(first, 0);

        // After a stop nothing more arrives; a new start reports the current state again.
        manager.stopMonitoring(host);
        QTest::qWait(250);
        QCOMPARE(second, 1);
        int third = 0;
        // A reachable report adds 1 and an unreachable one adds 100, so a total of exactly 1
        // proves one reachable report and no unreachable one.
        QVERIFY(manager.startMonitoring(host, [&](bool r) { third += r ? 1 : 100; }).isSuccess());
        QTRY_COMPARE_WITH_TIMEOUT(third, 1, Test::eventTimeoutMs);
        manager.stopMonitoring(host);
    }

    void aBadHostNameFailsAndReportsNothing_data() {
        QTest::addColumn<QString>("domain");
        QTest::newRow("empty") << "";
        QTest::newRow("scheme") << "https://example.com";
        QTest::newRow("path") << "example.com/x";
        QTest::newRow("space") << "exa mple.com";
        QTest::newRow("port zero") << "example.com:0";
    }

    void aBadHostNameFailsAndReportsNothing() {
        QFETCH(QString, domain);
        auto& manager = DomainReachabilityManager::shared();
        int reports = 0;
        QVERIFY(!manager.startMonitoring(domain, [&](bool) { ++reports; }).isSuccess());
        QVERIFY(!manager.isMonitoring(domain));
        manager.stopMonitoring(QStringLiteral("never.started.example")); // a no-op
        // Gives any stray report time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(reports, 0);
    }
};

QTEST_GUILESS_MAIN(ReachabilityTest)
#include "ReachabilityTest.moc"
