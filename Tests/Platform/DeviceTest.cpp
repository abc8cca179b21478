/*
 * Checks where DeviceInfo takes each fact from, what the host facts derive from, and which test
 * card the reader picks, by setting and clearing environment variables, application properties and
 * in-code overrides. Each test undoes what it set, unsetting variables and clearing overrides with
 * std::nullopt, because the environment and the overrides belong to the whole process and would
 * otherwise change the results of the tests that follow.
 */
#include <QtTest>

#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Platform/Device/DeviceInfo.h"

using namespace QM;
using namespace QM::Platform;

// Where the device stand-ins take their facts from: a value set in code wins over the
// environment, which wins over what the running process says.
class DeviceTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a DeviceInfo key with the environment variable that feeds that fact.
    void factsComeFromCodeThenEnvironmentThenProcess_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("model") << int(DeviceInfo::Key::modelIdentifier) << QByteArray("QM_MODEL_IDENTIFIER");
        QTest::newRow("system version") << int(DeviceInfo::Key::systemVersion) << QByteArray("QM_SYSTEM_VERSION");
        QTest::newRow("host id") << int(DeviceInfo::Key::hostBundleIdentifier) << QByteArray("QM_HOST_BUNDLE_ID");
        QTest::newRow("host version") << int(DeviceInfo::Key::hostShortVersion) << QByteArray("QM_HOST_VERSION");
    }
    void factsComeFromCodeThenEnvironmentThenProcess() {
        QFETCH(int, key);
        QFETCH(QByteArray, variable);
        // Turns the row's key back into the matching getter; the return after the switch only
        // gives every path a value.
        const auto read = [key] {
            switch (DeviceInfo::Key(key)) {
            case DeviceInfo::Key::modelIdentifier: return DeviceInfo::modelIdentifier();
            case DeviceInfo::Key::systemVersion: return DeviceInfo::systemVersion();
            case DeviceInfo::Key::hostBundleIdentifier: return DeviceInfo::hostBundleIdentifier();
            case DeviceInfo::Key::hostShortVersion: return DeviceInfo::hostShortVersion();
            }
            return QString();
        };
        qunsetenv(variable.constData());
        // Read with neither the variable nor an override set, so the final comparison shows both
        // layers were removed completely.
        const QString own = read();
        qputenv(variable.constData(), "from-environment");
        QCOMPARE(read(), QStringLiteral("from-environment"));
        // The variable is still set here, so getting "in-code" shows the override wins over the
        // environment.
        DeviceInfo::setOverride(DeviceInfo::Key(key), QStringLiteral("in-code"));
        QCOMPARE(read(), QStringLiteral("in-code"));
        DeviceInfo::setOverride(DeviceInfo::Key(key), std::nullopt);
        qunsetenv(variable.constData());
        QCOMPARE(read(), own);
    }

    void hostFactsComeFromTheApplication() {
        // The bundle identifier joins the organization domain and the application name with a dot:
        // "com.example" and "Till" give "com.example.Till", and an empty domain gives "Till"
        // alone.
        QCoreApplication::setOrganizationDomain(QStringLiteral("com.example"));
        QCoreApplication::setApplicationName(QStringLiteral("Till"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1"));
        QCOMPARE(DeviceInfo::hostBundleIdentifier(), QStringLiteral("com.example.Till"));
        QCOMPARE(DeviceInfo::hostShortVersion(), QStringLiteral("2.1"));
        QCoreApplication::setOrganizationDomain(QString());
        QCOMPARE(DeviceInfo::hostBundleIdentifier(), QStringLiteral("Till"));
    }

    // With QM_MODEL_IDENTIFIER unset, the model comes from SIMULATOR_MODEL_IDENTIFIER while that
    // is set.
    void simulatorReportsTheModelItSimulates() {
        qunsetenv("QM_MODEL_IDENTIFIER");
        qputenv("SIMULATOR_MODEL_IDENTIFIER", "iPhone15,2");
        QCOMPARE(DeviceInfo::modelIdentifier(), QStringLiteral("iPhone15,2"));
        qunsetenv("SIMULATOR_MODEL_IDENTIFIER");
        QVERIFY(DeviceInfo::modelIdentifier() != QStringLiteral("iPhone15,2"));
    }

    void contactlessTestCardComesFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << QByteArray("decline") << "decline";
        // An unknown card name and an absent variable both fall back to the approve card.
        QTest::newRow("unknown name") << QByteArray("platinum") << "approve";
        QTest::newRow("none") << QByteArray() << "approve";
    }
    void contactlessTestCardComesFromTheEnvironment() {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        if (name.isEmpty()) qunsetenv("QM_CONTACTLESS_TEST_CARD");
        else qputenv("QM_CONTACTLESS_TEST_CARD", name);
        QCOMPARE(std::make_shared<ContactlessReader>()->testCard().label, expected);
        qunsetenv("QM_CONTACTLESS_TEST_CARD");
    }
};

QTEST_GUILESS_MAIN(DeviceTest)
#include "DeviceTest.moc"
