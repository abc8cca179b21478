/*
 * Checks the kit's fixed configuration: the three modes and their service URLs, and how a base URL
 * from the QM_API_BASE_URL environment variable is accepted or refused and logged. It also checks
 * how the mode is detected from a provisioning profile file, the default configuration and style,
 * the user-agent text built from device overrides, and the notification names. Each test that sets
 * an environment variable, a setting override or a device override clears it before ending, so
 * later tests see the built-in values.
 */
#include <QtTest>

#include <QTemporaryDir>

#include <Quillmark/Quillmark.h>

#include "Core/Log.h"
#include "Core/Setting.h"
#include "Platform/Device/DeviceInfo.h"

using namespace QM;
using namespace QM::Core;

class ConfigurationTest : public QObject {
    Q_OBJECT
private slots:
    void modesChooseDescriptionAndBaseURL() {
        const auto modes = Mode::allCases();
        // The order of allCases is fixed: development, staging, production.
        QCOMPARE(modes.size(), 3);
        QCOMPARE(modes[0].description(), QStringLiteral("development"));
        QCOMPARE(modes[1].description(), QStringLiteral("staging"));
        QCOMPARE(modes[2].description(), QStringLiteral("production"));
        QSet<QString> hosts;
        for (const Mode& mode : modes) {
            const QUrl url = mode.tapToPayServiceURL();
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            // Every mode uses https and the same path, and a host set of size three shows that no
            // two modes share a host.
            QCOMPARE(url.path(), QStringLiteral("/ttp/v3"));
            hosts.insert(url.host());
        }
        QCOMPARE(hosts.size(), 3);
        QVERIFY(Mode::prerelease(Mode::PrereleaseEnvironment::staging) != Mode::release());
    }

    // A release build takes a base URL from outside only over https; the test
    // modes take any, so that tests can use local plain-http servers.
    void hostOverridesInReleaseModeMustBeHttps_data() {
        QTest::addColumn<bool>("release");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("release, https") << true << "https://gateway.example/ttp/v3" << true;
        QTest::newRow("release, http") << true << "http://127.0.0.1:9/ttp/v3" << false;
        QTest::newRow("release, other scheme") << true << "ftp://gateway.example/ttp/v3" << false;
        QTest::newRow("release, no host") << true << "https:///ttp/v3" << false;
        QTest::newRow("release, not a url") << true << "gateway.example" << false;
        QTest::newRow("staging, http") << false << "http://127.0.0.1:9/ttp/v3" << true;
    }
    void hostOverridesInReleaseModeMustBeHttps() {
        QFETCH(bool, release);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        // Release mode checks the override, while the staging prerelease takes any value, as the
        // plain-http row shows.
        const Mode mode = release ? Mode::release() : Mode::prerelease(Mode::PrereleaseEnvironment::staging);
        const QUrl builtIn = mode.tapToPayServiceURL();
        // The log size before the call lets the check below count only the entries this call adds.
        const qsizetype logged = Log::shared().entries().size();
        // The variable is read on each call and cleared right after, so the next row and later
        // tests get the built-in URL.
        qputenv("QM_API_BASE_URL", value.toUtf8());
        const QUrl url = mode.tapToPayServiceURL();
        qunsetenv("QM_API_BASE_URL");
        QCOMPARE(url, taken ? QUrl(value) : builtIn);
        const auto entries = Log::shared().entries();
        // A refusal must be the newest entry and must name both the variable and the word refused;
        // an accepted value must log no such entry.
        const bool refusalLogged = entries.size() > logged && entries.last().line.contains("QM_API_BASE_URL") &&
                                   entries.last().line.contains("refused");
        QCOMPARE(refusalLogged, !taken);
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
        // The no-profile row writes no file, so detection meets a missing file and reads as
        // production.
        if (!profile.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(profile);
        }
        // Detection reads the profile from the path this setting names, and the setting is cleared
        // right after.
        Setting::setOverride(QStringLiteral("provisioning_profile"), path);
        const Mode detected = Mode::detect();
        Setting::setOverride(QStringLiteral("provisioning_profile"), std::nullopt);
        // Only the profile with the ProvisionedDevices key counts as staging. The last row holds
        // the word without the key tags and with a byte above 0x7f, and it also reads as
        // production.
        QCOMPARE(detected == Mode::prerelease(Mode::PrereleaseEnvironment::staging), staging);
        if (!staging) QCOMPARE(detected.description(), QStringLiteral("production"));
    }

    void configurationValues() {
        const Configuration& a = Configuration::defaultConfiguration();
        // The default configuration is one shared object, returned at the same address on each
        // call.
        QCOMPARE(&a, &Configuration::defaultConfiguration());
        QVERIFY(a.shouldFallBackToPaymentForm);
        QVERIFY(!a.shouldConfirmClose);
        QVERIFY(a.textReceiptRegion == Configuration::TextReceiptRegion::of("US"));
        // The default region is US, not whatever the current locale gives.
        QVERIFY(a.textReceiptRegion != Configuration::TextReceiptRegion::current());
        QVERIFY(Configuration::TextReceiptRegion::current() == Configuration::TextReceiptRegion::current());
        QVERIFY(a.responseProvider == ResponseProvider::live());
        QCOMPARE(a.style.colors.primaryColor, QColor(0, 122, 255));
        QVERIFY(!Style::defaultStyle().customNavigationBar.has_value());
        // A style built from one color sets the primary color and leaves the link color unset.
        QCOMPARE(Style(QColor(Qt::red)).colors.primaryColor, QColor(Qt::red));
        QVERIFY(!Style(QColor(Qt::red)).colors.linkColor.has_value());
    }

    void userAgentReadsAsTheKitSaysIt() {
        DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.2"));
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
        DeviceInfo::setOverride(DeviceInfo::Key::hostBundleIdentifier, QStringLiteral("co.example.host"));
        DeviceInfo::setOverride(DeviceInfo::Key::hostShortVersion, QStringLiteral("3.1"));
        // The user agent joins the kit version, the system version, the model and the host bundle
        // with its version. An empty host version drops the whole host part, bundle identifier
        // included.
        QCOMPARE(userAgent(),
                 QStringLiteral("QuillmarkSDK/%1 iOS/17.2 (iPhone15,2; co.example.host/3.1)").arg(version()));
        DeviceInfo::setOverride(DeviceInfo::Key::hostShortVersion, QString());
        QCOMPARE(userAgent(), QStringLiteral("QuillmarkSDK/%1 iOS/17.2 (iPhone15,2)").arg(version()));
        QVERIFY(!version().isEmpty());
        QVERIFY(!build().isEmpty());
        // The overrides are cleared so that later tests read real device values.
        for (auto key : {DeviceInfo::Key::systemVersion, DeviceInfo::Key::modelIdentifier,
                         DeviceInfo::Key::hostBundleIdentifier, DeviceInfo::Key::hostShortVersion})
            DeviceInfo::setOverride(key, std::nullopt);
    }

    void notificationNames() {
        QCOMPARE(Notifications::userActivity(), QStringLiteral("co.quillmark.sdk.userActivity"));
        QCOMPARE(Notifications::tappedCallUs(), QStringLiteral("co.quillmark.sdk.callUsActionClicked"));
        QCOMPARE(Notifications::toggledSalesTaxForThisTransaction(),
                 QStringLiteral("co.quillmark.sdk.toggledSalesTax.transaction"));
        // Comparing addresses shows that each name is a single stored string.
        QCOMPARE(&Notifications::userActivity(), &Notifications::userActivity());
    }
};

QTEST_GUILESS_MAIN(ConfigurationTest)
#include "ConfigurationTest.moc"
