#include <QtTest>

#include <QTemporaryDir>

#include <Quillmark/Quillmark.h>

#include "Core/Setting.h"
#include "Platform/Device/DeviceInfo.h"

using namespace QM;

class ConfigurationTest : public QObject {
    Q_OBJECT
private slots:
    void modesChooseDescriptionAndBaseURL() {
        const auto modes = Mode::allCases();
        QCOMPARE(modes.size(), 3);
        QCOMPARE(modes[0].description(), QStringLiteral("development"));
        QCOMPARE(modes[1].description(), QStringLiteral("staging"));
        QCOMPARE(modes[2].description(), QStringLiteral("production"));
        QSet<QString> hosts;
        for (const Mode& mode : modes) {
            const QUrl url = mode.tapToPayServiceURL();
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QCOMPARE(url.path(), QStringLiteral("/ttp/v3"));
            hosts.insert(url.host());
        }
        QCOMPARE(hosts.size(), 3);
        QVERIFY(Mode::prerelease(Mode::PrereleaseEnvironment::staging) != Mode::release());
        Setting::setOverride(QStringLiteral("api_base_url"), QStringLiteral("http://127.0.0.1:9/ttp/v3"));
        QCOMPARE(Mode::release().tapToPayServiceURL().toString(), QStringLiteral("http://127.0.0.1:9/ttp/v3"));
        Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt);
    }

    void detectReadsTheProvisioningProfile_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("staging");
        QTest::newRow("no profile") << QByteArray() << false;
        QTest::newRow("lists devices") << QByteArray("<key>ProvisionedDevices</key>") << true;
        QTest::newRow("store profile") << QByteArray("<key>Entitlements</key>") << false;
        QTest::newRow("not ascii") << QByteArray("ProvisionedDevices \xff") << false;
    }
    void detectReadsTheProvisioningProfile() {
        QFETCH(QByteArray, profile);
        QFETCH(bool, staging);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("embedded.mobileprovision"));
        if (!profile.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(profile);
        }
        Setting::setOverride(QStringLiteral("provisioning_profile"), path);
        const Mode detected = Mode::detect();
        Setting::setOverride(QStringLiteral("provisioning_profile"), std::nullopt);
        QCOMPARE(detected == Mode::prerelease(Mode::PrereleaseEnvironment::staging), staging);
        if (!staging) QCOMPARE(detected.description(), QStringLiteral("production"));
    }

    void configurationValues() {
        const Configuration& a = Configuration::defaultConfiguration();
        QCOMPARE(&a, &Configuration::defaultConfiguration());
        QVERIFY(a.shouldFallBackToPaymentForm);
        QVERIFY(!a.shouldConfirmClose);
        QVERIFY(a.textReceiptRegion == Configuration::TextReceiptRegion::of("US"));
        QVERIFY(a.textReceiptRegion != Configuration::TextReceiptRegion::current());
        QVERIFY(Configuration::TextReceiptRegion::current() == Configuration::TextReceiptRegion::current());
        QVERIFY(a.responseProvider == ResponseProvider::live());
        QCOMPARE(a.style.colors.primaryColor, QColor(0, 122, 255));
        QVERIFY(!Style::defaultStyle().customNavigationBar.has_value());
        QCOMPARE(Style(QColor(Qt::red)).colors.primaryColor, QColor(Qt::red));
        QVERIFY(!Style(QColor(Qt::red)).colors.linkColor.has_value());
    }

    void userAgentReadsAsTheKitSaysIt() {
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.2"));
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
        DeviceInfo::setOverride(DeviceInfo::Key::hostBundleIdentifier, QStringLiteral("co.example.host"));
        DeviceInfo::setOverride(DeviceInfo::Key::hostShortVersion, QStringLiteral("3.1"));
        QCOMPARE(userAgent(), QStringLiteral("QuillmarkSDK/%1 iOS/17.2 (iPhone15,2; co.example.host/3.1)").arg(version()));
        DeviceInfo::setOverride(DeviceInfo::Key::hostShortVersion, QString());
        QCOMPARE(userAgent(), QStringLiteral("QuillmarkSDK/%1 iOS/17.2 (iPhone15,2)").arg(version()));
        QVERIFY(!version().isEmpty());
        QVERIFY(!build().isEmpty());
        for (auto key : {DeviceInfo::Key::systemVersion, DeviceInfo::Key::modelIdentifier,
                         DeviceInfo::Key::hostBundleIdentifier, DeviceInfo::Key::hostShortVersion})
            DeviceInfo::setOverride(key, std::nullopt);
    }

    void notificationNames() {
        QCOMPARE(Notifications::userActivity(), QStringLiteral("co.quillmark.sdk.userActivity"));
        QCOMPARE(Notifications::tappedCallUs(), QStringLiteral("co.quillmark.sdk.callUsActionClicked"));
        QCOMPARE(Notifications::toggledSalesTaxForThisTransaction(),
                 QStringLiteral("co.quillmark.sdk.toggledSalesTax.transaction"));
        QCOMPARE(&Notifications::userActivity(), &Notifications::userActivity());
    }
};

QTEST_GUILESS_MAIN(ConfigurationTest)
#include "ConfigurationTest.moc"
