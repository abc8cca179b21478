#include <QProcess>
#include <QTest>

#include "Harness/EventTimeout.h"

// The sanitizer run's leak check ends every program with a verdict: a program whose end the
// tracer cannot scan unaided (see LeakCheckExitHost) passes when it left nothing behind, and
// fails on the leak when it did, rather than failing on the tool's own crash either way.
class LeakCheckAtExitTest : public QObject {
    Q_OBJECT

private slots:
    void theLeakCheckEndsWithAVerdict_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("leakReported");
        QTest::addRow("nothing left behind") << QStringLiteral("nothing") << false;
        QTest::addRow("an allocation left behind") << QStringLiteral("leak") << true;
    }
    void theLeakCheckEndsWithAVerdict() {
        QFETCH(QString, left);
        QFETCH(bool, leakReported);
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        // No quarantine: a freed allocation is the next one of its size (see LeakCheckExitHost).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(QM_LEAK_CHECK_EXIT_HOST), {left});
        QVERIFY(host.waitForFinished(QM::Test::eventTimeoutMs));
        const QString output = QString::fromLocal8Bit(host.readAll());
        QVERIFY2(host.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("LeakSanitizer has encountered a fatal error")), qPrintable(output));
        if (leakReported) {
            QVERIFY2(host.exitCode() != 0, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("LeakSanitizer: detected memory leaks")), qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("Direct leak of 4242 byte(s) in 1 object(s)")), qPrintable(output));
        } else {
            QVERIFY2(host.exitCode() == 0, qPrintable(output));
        }
    }
};

QTEST_GUILESS_MAIN(LeakCheckAtExitTest)
#include "LeakCheckAtExitTest.moc"
