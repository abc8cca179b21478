/*
 * Tests the Tap to Pay flow controller by feeding navigations through a recording store and
 * checking the screen stack, the bar buttons, the postsale sheet and the actions the controller
 * sends back. Each test builds a Flow, which applies an initial navigation to the recording before
 * it creates and shows the controller. It then pushes further navigations with recording.navigate
 * and reads the results through screens(), barButton() and recording.sent(). Helpers build release
 * configurations, a state after a finished sale and a login with or without admin rights. Some
 * tests also check the log, the single active-instance slot, notifications and screenshot pixels.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "Core/Log.h"
#include "Core/NotificationCenter.h"
#include "FlowScreenFixture.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/Charge/CustomTipEntryNotifications.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Test;
using Screens::CustomTipEntryNotifications;
using Screens::ScreenViewController;
using Screens::TapToPayFlowController;

// QTest::addColumn and QFETCH can only carry types registered as metatypes, so the data-driven
// tests below need these two declarations.
Q_DECLARE_METATYPE(QM::Configuration::CloseButtonStyle)
Q_DECLARE_METATYPE(QList<QM::Architecture::Navigation::Configuration::Kind>)

namespace {
// Every Flow gets this release-mode configuration unless the test passes its own, for example one
// with another close style or primary colour.
Configuration releaseConfiguration() {
    Configuration configuration;
    configuration.mode = Mode::release();
    return configuration;
}

// The members are destroyed in reverse order, so the controller goes before the recording whose
// store it was built with.
struct Flow {
    RecordingFlow recording;
    std::unique_ptr<TapToPayFlowController> controller;

    // The navigation is applied before the controller is constructed, so the controller's first
    // stack already comes from it and building it is not a later navigation.
    explicit Flow(Navigation navigation, Configuration configuration = releaseConfiguration(),
                  State initial = State::initial(false))
        : recording(std::move(initial)) {
        recording.navigate(std::move(navigation));
        controller = std::make_unique<TapToPayFlowController>(recording.store, std::move(configuration));
        // A fixed size keeps the saved screenshots and the pixel checks of the bar test the same
        // from run to run.
        controller->resize(390, 700);
        controller->show();
    }
    ~Flow() {
        // A sheet still presented when a test ends is deleted here, before the unique_ptr deletes
        // the controller itself.
        if (controller && controller->presentedViewController()) delete controller->presentedViewController();
    }
    QList<ScreenViewController*> screens() const {
        QList<ScreenViewController*> out;
        // qobject_cast gives null for a view controller that is not a ScreenViewController, so the
        // list keeps one entry per stack entry, nulls included.
        for (auto* c : controller->viewControllers()) out << qobject_cast<ScreenViewController*>(c);
        return out;
    }
    // The top is the last entry of the stack, the screen currently shown.
    ScreenViewController* top() const { return screens().last(); }
    // The shown one: the items of replaced screens linger until they are deleted.
    QPushButton* barButton(const QString& name) const {
        // Only a visible button counts, and null means none is shown, which the tests use to
        // assert that a button is absent.
        for (auto* button : controller->findChildren<QPushButton*>(name))
            if (button->isVisible()) return button;
        return nullptr;
    }
};

void clickAlertAction(QMessageBox* alert, const QString& title) {
    // Every button with that exact text is clicked; if none matches, nothing happens and the alert
    // stays open.
    for (auto* button : alert->buttons())
        if (button->text() == title) button->click();
}

QStringList kinds(const QList<Navigation::Configuration>& configurations) {
    QStringList out;
    // The descriptions are plain strings such as "start" or "presale", so whole stacks compare as
    // string lists.
    for (const auto& c : configurations) out << c.description();
    return out;
}

Navigation::Configuration page(const QString& url) {
    // Every page has the same title, so two pages differ only by their URL.
    return Navigation::Configuration::webview(Navigation::WebViewState{QStringLiteral("Page"), QUrl(url)});
}

// A flow whose last charge went through: the postsale sheet has a payment to show.
State afterASale() {
    State initial = State::initial(false);
    Transaction sale;
    sale.amount = Decimal(42);
    sale.formattedAmount = QStringLiteral("$42.00");
    sale.createdOn = QDateTime(QDate(2024, 6, 5), QTime(12, 0), Qt::UTC);
    // With canRequestReceipt set, the sheet shows the email-or-phone field, and the "$42.00"
    // formatted amount becomes the "$42.00 Received" headline checked later.
    sale.canRequestReceipt = true;
    initial.postsaleState = Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, sale)};
    return initial;
}

State adminLogin(bool isAdmin) {
    State state = State::initial(false);
    Status::Enabled enabled;
    // Only isAdmin varies between the two logins; the presale bar shows the settings button for
    // the admin one alone.
    enabled.user.isAdmin = isAdmin;
    Status status;
    status.value = enabled;
    LoginResponse login;
    login.status.value =
        LoginResponse::LoginStatus::Success{QStringLiteral("token"), status, std::nullopt, std::nullopt};
    // The login state is finished with a success result carrying a token and the enabled status,
    // as if the server had answered.
    state.loginState.finish(Result<LoginResponse, APIError>::success(login));
    return state;
}
} // namespace

class FlowControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test.
    void initTestCase() { ignoreTheMachinesNetwork(); }

    void firstScreenCarriesTheCloseButtonOfTheConfiguration_data() {
        QTest::addColumn<Configuration::CloseButtonStyle>("style");
        QTest::addColumn<QString>("title");
        // Each row pairs a close style with the text its bar button must show.
        QTest::newRow("close") << Configuration::CloseButtonStyle::close << "Close";
        QTest::newRow("sign out") << Configuration::CloseButtonStyle::signOut << "Sign out";
    }
    void firstScreenCarriesTheCloseButtonOfTheConfiguration() {
        QFETCH(Configuration::CloseButtonStyle, style);
        QFETCH(QString, title);
        Configuration configuration = releaseConfiguration();
        configuration.closeButtonStyle = style;
        Flow flow(Navigation::navigate({Kind::start}), configuration);
        QCOMPARE(kinds(flow.controller->currentConfigurations()), QStringList{"start"});
        QCOMPARE(flow.barButton("closeButton")->text(), title);
        // The first screen has no back button, so the close button is the only way out.
        QVERIFY(flow.top()->hidesBackButton());
        QVERIFY(flow.controller->findChild<QWidget*>("startingScreen")->isVisible());
        saveScreenshot(flow.controller.get(), "flow-start-" + title);
    }

    void navigateKeepsEqualScreensAndResetRebuildsThem() {
        Flow flow(Navigation::navigate({Kind::presale, Kind::transactions}));
        const auto before = flow.screens();
        QPushButton* close = flow.barButton("closeButton");

        // The same list as a reset changes nothing, not even the bar items.
        flow.recording.navigate(Navigation::reset({screen(Kind::presale), screen(Kind::transactions)}));
        QCOMPARE(flow.screens(), before);
        QCOMPARE(flow.barButton("closeButton"), close);

        flow.recording.navigate(Navigation::navigate({Kind::presale, Kind::transactions, Kind::transactionDetails}));
        // Appending a screen keeps the two existing screen objects underneath it.
        QCOMPARE(flow.screens().mid(0, 2), before);
        QVERIFY(!flow.top()->hidesBackButton()); // details keep the back button
        QCOMPARE(flow.top()->title(), QStringLiteral("Payment Details"));

        // This reset lists fewer screens than the stack now holds, and both remaining screens are
        // built anew, unlike the reset above.
        flow.recording.navigate(Navigation::reset({screen(Kind::presale), screen(Kind::transactions)}));
        QVERIFY(!flow.screens().contains(before[0]) && !flow.screens().contains(before[1]));

        // Pages that differ only in their query (the token) are the same screen. (Below the
        // top, a page is never loaded.)
        flow.recording.navigate(Navigation::navigate({page("https://example.com/a?qm-auth=1"), screen(Kind::presale)}));
        auto* web = flow.screens().first();
        flow.recording.navigate(Navigation::navigate({page("https://example.com/a?qm-auth=2"), screen(Kind::presale)}));
        // The two URLs differ only in their query, so the bottom screen object is kept.
        QCOMPARE(flow.screens().first(), web);
        flow.recording.navigate(Navigation::navigate({page("https://example.com/b"), screen(Kind::presale)}));
        // A different path counts as a different page, so a new screen replaces the old one.
        QVERIFY(flow.screens().first() != web);
    }

    void emptyNavigationIsIgnored() {
        Flow flow(Navigation::navigate({Kind::start}));
        // An empty stack must leave the current screen in place rather than clear the flow.
        flow.recording.navigate(Navigation::navigate(Navigation::Stack{}));
        QCOMPARE(kinds(flow.controller->currentConfigurations()), QStringList{"start"});
        // The ignored navigation is logged, and it is the last log entry written.
        QVERIFY(Log::shared().entries().last().line.contains("*** Navigation was empty, ignoring."));
    }

    void postsaleShowsAsASheetOverTheStack() {
        Flow flow(Navigation::navigate({Kind::presale, Kind::tapToPay}), releaseConfiguration(), afterASale());
        const auto stack = flow.screens();
        flow.recording.navigate(Navigation::navigate(
            {screen(Kind::presale), screen(Kind::tapToPay), Navigation::Configuration::postsale(true)}));
        QCOMPARE(flow.screens(), stack);
        auto* sheet = qobject_cast<UI::NavigationController*>(flow.controller->presentedViewController());
        QVERIFY(sheet);
        QCOMPARE(sheet->topViewController()->title(), QStringLiteral("Payment Successful"));
        // The sheet has its own navigation controller, and the flow's close button is not copied
        // onto it.
        QVERIFY(!sheet->findChild<QPushButton*>("closeButton")); // no flow bar buttons on the sheet
        // The payment's own summary, with its receipt input.
        auto* headline = sheet->findChild<QLabel*>("receivedHeadline");
        QVERIFY(headline && headline->isVisible());
        QCOMPARE(headline->text(), QStringLiteral("$42.00 Received"));
        auto* receipt = sheet->findChild<QLineEdit*>("emailOrPhoneField");
        QVERIFY(receipt && receipt->isVisible());
        saveScreenshot(flow.controller.get(), "flow-postsale-summary");
        QTest::mouseClick(sheet->findChild<QPushButton*>("dismissPostsaleButton"), Qt::LeftButton);
        // Dismissing sends the postsale done action and changes nothing by itself; the domain's
        // next navigation removes the sheet.
        QCOMPARE(flow.recording.sent().last(), QStringLiteral("postsale(transactionDetails(done))"));

        // The domain answers with the presale screen: the sheet goes, the stack follows.
        flow.recording.navigate(Navigation::navigate({Kind::presale}));
        // The sheet is gone only once the domain answers with a navigation that has no postsale
        // entry.
        QVERIFY(!flow.controller->presentedViewController());
        QCOMPARE(kinds(flow.controller->currentConfigurations()), QStringList{"presale"});
    }

    // Done on the sheet resets the payment and shows the presale screen, which resets again as
    // it appears: that second reset waits until the first one's own sales tax ran.
    void postsaleDoneRunsEachResetWithItsSalesTax() {
        Flow flow(Navigation::navigate({Kind::presale, Kind::tapToPay}));
        flow.recording.navigate(Navigation::navigate(
            {screen(Kind::presale), screen(Kind::tapToPay), Navigation::Configuration::postsale(true)}));
        // The stubbed domain answers postsale with a full reset (back to presale, amount reset); a
        // reset that goes back moves the navigation to presale, and every reset asks for sales
        // tax.
        flow.recording.answer = [](State& state, const Action& action) -> std::optional<Effect<Action>> {
            if (std::holds_alternative<Actions::Postsale>(action))
                return Effect<Action>::send(Actions::ResetPaymentState{true, true});
            const auto* reset = std::get_if<Actions::ResetPaymentState>(&action);
            if (!reset) return std::nullopt;
            if (reset->navigateBackToPresale) state.navigation = Navigation::navigate({Kind::presale});
            return Effect<Action>::send(Actions::CalculateSalesTax{});
        };
        // Only the actions sent from here on are compared, so anything the stack sent while
        // building is left out.
        const auto before = flow.recording.actions.size();
        flow.controller->dismissPostsale();
        QVERIFY(!flow.controller->presentedViewController());
        QCOMPARE(kinds(flow.controller->currentConfigurations()), QStringList{"presale"});
        QCOMPARE(
            flow.recording.sent().mid(before),
            (QStringList{"postsale(transactionDetails(done))",
                         "resetPaymentState(navigateBackToPresale: true, resetAmount: true)", "calculateSalesTax",
                         "resetPaymentState(navigateBackToPresale: false, resetAmount: false)", "calculateSalesTax"}));
    }

    void goingBackSynchronisesTheNavigation_data() {
        QTest::addColumn<QList<Kind>>("stack");
        QTest::addColumn<QStringList>("sent");
        // Going back from details also refetches the payment list before syncing; going back from
        // settings only syncs the shorter stack.
        QTest::newRow("details") << QList<Kind>{Kind::presale, Kind::transactions, Kind::transactionDetails}
                                 << QStringList{"fetchTransactions",
                                                "synchronizeNavigation(navigate([presale, transactions]))"};
        QTest::newRow("settings") << QList<Kind>{Kind::presale, Kind::settings}
                                  << QStringList{"synchronizeNavigation(navigate([presale]))"};
    }
    void goingBackSynchronisesTheNavigation() {
        QFETCH(QList<Kind>, stack);
        QFETCH(QStringList, sent);
        Navigation::Stack configurations;
        for (auto kind : stack) configurations.push_back(screen(kind));
        Flow flow(Navigation::navigate(configurations));
        // The recording holds no actions yet, so everything compared below comes from the back
        // press.
        QVERIFY(flow.recording.actions.isEmpty()); // building the stack sends nothing
        QTest::mouseClick(flow.controller->findChild<QPushButton*>("navigationBackButton"), Qt::LeftButton);
        // The screen shown again may send its own actions; these are the controller's.
        QCOMPARE(flow.recording.sent().filter(QRegularExpression("^(fetchTransactions|synchronizeNavigation)")), sent);
        // One screen is popped, so the stack is one shorter.
        QCOMPARE(flow.controller->currentConfigurations().size(), stack.size() - 1);
    }

    void closingSendsTheCloseAndFreesTheSlot() {
        Flow flow(Navigation::navigate({Kind::start}));
        // A live controller holds the active-instance slot until it closes.
        QCOMPARE(TapToPayFlowController::activeInstance(), flow.controller.get());
        QTest::mouseClick(flow.barButton("closeButton"), Qt::LeftButton);
        // Without confirmation, the close button sends the close action at once, marked as started
        // by the user.
        QCOMPARE(flow.recording.sent(), QStringList{"closeTapToPay(userInitiated)"});
        QVERIFY(!TapToPayFlowController::activeInstance());
    }

    void confirmedCloseAsksFirst_data() {
        QTest::addColumn<Configuration::CloseButtonStyle>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The sign-out alert has an empty title and its question as informative text; the close
        // alert has both.
        QTest::newRow("sign-out") << Configuration::CloseButtonStyle::signOut << ""
                                  << "Sign out of Tap to Pay?";
        QTest::newRow("close") << Configuration::CloseButtonStyle::close << "Close Tap to Pay?"
                               << "You can navigate back at any time";
    }
    void confirmedCloseAsksFirst() {
        QFETCH(Configuration::CloseButtonStyle, style);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Configuration configuration = releaseConfiguration();
        configuration.shouldConfirmClose = true;
        configuration.closeButtonStyle = style;
        Flow flow(Navigation::navigate({Kind::start}), configuration);
        QTest::mouseClick(flow.barButton("closeButton"), Qt::LeftButton);
        auto* alert = flow.controller->findChild<QMessageBox*>("alert");
        QVERIFY(alert);
        QCOMPARE(alert->text(), title);
        QCOMPARE(alert->informativeText(), message);
        QVERIFY(alert->isVisible());
        saveScreenshot(flow.controller.get(), QStringLiteral("flow-confirm-") + QTest::currentDataTag());
        // Cancel sends nothing and the controller keeps the slot.
        clickAlertAction(alert, "Cancel");
        QVERIFY(flow.recording.actions.isEmpty());
        QCOMPARE(TapToPayFlowController::activeInstance(), flow.controller.get());

        QTest::mouseClick(flow.barButton("closeButton"), Qt::LeftButton);
        // The wait lasts until only one alert of that name remains, so the one clicked last is the
        // second alert and not the cancelled one.
        QTRY_VERIFY_WITH_TIMEOUT(flow.controller->findChildren<QMessageBox*>("alert").size() == 1,
                                 Test::eventTimeoutMs);
        auto* second = flow.controller->findChildren<QMessageBox*>("alert").last();
        // Only OK sends the close action and frees the slot.
        clickAlertAction(second, "OK");
        QCOMPARE(flow.recording.sent(), QStringList{"closeTapToPay(userInitiated)"});
        QVERIFY(!TapToPayFlowController::activeInstance());
    }

    void aReplacedFlowLeavesTheSlotToTheLiveOne() {
        auto first = std::make_unique<Flow>(Navigation::navigate({Kind::start}));
        Flow second(Navigation::navigate({Kind::start}));
        // The newest flow takes the slot from the older one, which is still alive.
        QCOMPARE(TapToPayFlowController::activeInstance(), second.controller.get());
        QVERIFY(Log::shared()
                    .entries()
                    .at(Log::shared().entries().size() - 3) // the warning's first line of two
                    .line.startsWith("Only one instance of the Quillmark SDK may be active at a time."));
        // Destroying the replaced flow must not clear the slot held by the live one.
        first.reset();
        QCOMPARE(TapToPayFlowController::activeInstance(), second.controller.get());
        // Only the controller is reset here; the Flow destructor then finds it null and skips the
        // sheet cleanup.
        second.controller.reset();
        QVERIFY(!TapToPayFlowController::activeInstance());
    }

    void presaleGroupFollowsTheLoginAndTheNetwork() {
        {
            // The first flow is scoped so that it is destroyed before the admin flow is built.
            Flow flow(Navigation::navigate({Kind::presale}), releaseConfiguration(), adminLogin(false));
            QVERIFY(flow.barButton("supportButton"));
            QVERIFY(!flow.barButton("settingsButton"));
        }
        Flow flow(Navigation::navigate({Kind::presale}), releaseConfiguration(), adminLogin(true));
        QVERIFY(flow.barButton("settingsButton"));
        saveScreenshot(flow.controller.get(), "flow-presale-bar");
        // Without a connection, settings and transactions are disabled but support stays enabled.
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::unavailable);
        QVERIFY(!flow.barButton("settingsButton")->isEnabled());
        QVERIFY(!flow.barButton("transactionsButton")->isEnabled());
        QVERIFY(flow.barButton("supportButton")->isEnabled());
        // Wifi is restored before the clicks below, which need the buttons enabled.
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::wifi);
        QVERIFY(flow.barButton("settingsButton")->isEnabled());

        flow.recording.actions.clear(); // what the charge screen sent as it appeared
        QTest::mouseClick(flow.barButton("transactionsButton"), Qt::LeftButton);
        QTest::mouseClick(flow.barButton("settingsButton"), Qt::LeftButton);
        QTest::mouseClick(flow.barButton("supportButton"), Qt::LeftButton);
        // Each bar button sends its own show action, in the order clicked.
        QCOMPARE(flow.recording.sent(), (QStringList{"showTransactions", "showSettings", "showSupport"}));
    }

    void customTipEntryTakesTheBackButton() {
        Flow flow(Navigation::navigate({Kind::presale, Kind::tips}));
        int hidden = 0;
        // The observer counts hide notifications and is kept in a local for the test's span.
        auto observer = NotificationCenter::defaultCenter().addObserver(CustomTipEntryNotifications::hide(),
                                                                        [&](const Notification&) { ++hidden; });
        NotificationCenter::defaultCenter().post(CustomTipEntryNotifications::show());
        // Opening custom tip entry hides the back button and puts the hide arrow in its place.
        QVERIFY(flow.top()->hidesBackButton());
        auto* arrow = flow.barButton("hideCustomTipEntryButton");
        QVERIFY(arrow && arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton);
        // The arrow restores the back button, leaves no left bar items and posts exactly one hide
        // notification.
        QVERIFY(!flow.top()->hidesBackButton());
        QVERIFY(flow.top()->leftBarItems().isEmpty());
        QCOMPARE(hidden, 1);
    }

    // Every bar item's text is in the primary colour, disabled too; the title stands in the
    // middle of the bar whatever stands beside it; every screen's bar, the sheet's included,
    // has the one background.
    void barsLookTheSameOnEveryScreen() {
        Configuration configuration = releaseConfiguration();
        configuration.style.colors.primaryColor = QColor(0xaf, 0x52, 0xde); // not the default blue
        const QColor primary = configuration.style.colors.primaryColor;
        Flow flow(Navigation::navigate({Kind::cardEducation}), configuration, afterASale());
        UI::StyleSheet::apply(flow.controller.get(), configuration.style); // as the entry does
        QWidget* window = flow.controller.get();
        auto* bar = flow.controller->navigationBar();
        auto* title = bar->findChild<QLabel*>("navigationTitle");
        // Samples the screenshot at a point halfway across the given widget and two pixels below
        // its top, which lies in the bar background.
        auto barPixel = [&](const QImage& shot, QWidget* inBar) {
            return pixelAt(shot, window, inBar, QPoint(inBar->width() / 2, 2));
        };
        // Each row gives a navigation, the bar items it must show and the name of its saved
        // screenshot.
        const QList<std::tuple<Navigation, QStringList, QString>> screens{
            {Navigation::navigate({Kind::cardEducation}), {"closeButton", "nextButton"}, "flow-bar-education"},
            {Navigation::navigate({Kind::presale, Kind::settings}), {"navigationBackButton"}, "flow-bar-settings"},
            {Navigation::navigate({Kind::cancellationSupport}), {"doneButton"}, "flow-bar-cancellation-support"},
            {Navigation::navigate({Kind::presale, Kind::transactions}), {"navigationBackButton"}, "flow-bar-payments"}};
        for (const auto& [navigation, items, picture] : screens) {
            flow.recording.navigate(navigation);
            QImage shot = saveShot(window, picture);
            for (const auto& name : items) {
                auto* item = flow.barButton(name);
                QVERIFY2(item, qPrintable(name));
                // At least one pixel of each item in the primary colour shows that its text is
                // drawn in that colour.
                QVERIFY2(pixelsOf(shot, window, item, primary) > 0, qPrintable(picture + ": " + name));
            }
            // The title's centre must be within one pixel of the bar's middle, whatever buttons
            // stand on either side.
            QVERIFY2(std::abs(title->geometry().center().x() - bar->width() / 2) <= 1, qPrintable(picture));
            QVERIFY2(sameColor(barPixel(shot, bar), UI::SystemColors::barBackground()), qPrintable(picture));
        }
        auto* back = flow.barButton("navigationBackButton");
        // Disabled, the back button must still draw in the primary colour; it is enabled again
        // afterwards.
        back->setEnabled(false);
        QVERIFY(pixelsOf(saveShot(window, "flow-bar-disabled-back"), window, back, primary) > 0);
        back->setEnabled(true);

        flow.recording.navigate(Navigation::navigate(
            {screen(Kind::presale), screen(Kind::tapToPay), Navigation::Configuration::postsale(true)}));
        auto* sheet = qobject_cast<UI::NavigationController*>(flow.controller->presentedViewController());
        QVERIFY(sheet);
        const QImage shot = saveShot(window, "flow-bar-postsale");
        // The sheet's own bar must have the same background as the flow's bar.
        QVERIFY(sameColor(barPixel(shot, sheet->navigationBar()), UI::SystemColors::barBackground()));
    }

    void onboardingAndCancellationSupportBarButtons() {
        Flow flow(Navigation::navigate({Kind::cardEducation}));
        // Next on card education sends the phone education action; the domain's navigation is then
        // applied by hand.
        QTest::mouseClick(flow.barButton("nextButton"), Qt::LeftButton);
        flow.recording.navigate(Navigation::navigate({Kind::phoneEducation}));
        QTest::mouseClick(flow.barButton("nextButton"), Qt::LeftButton);
        QCOMPARE(flow.recording.sent(), (QStringList{"phoneEducation", "firstTimeSetup"}));

        flow.recording.actions.clear();
        flow.recording.navigate(Navigation::navigate({Kind::cancellationSupport}));
        // Cancellation support has no close button, only Done.
        QVERIFY(!flow.barButton("closeButton"));
        QTest::mouseClick(flow.barButton("doneButton"), Qt::LeftButton);
        // With tips enabled, Done sends the tips screen instead of the reset back to presale.
        flow.recording.change([](State& state) { state.isTipsEnabled = true; });
        QTest::mouseClick(flow.barButton("doneButton"), Qt::LeftButton);
        QCOMPARE(flow.recording.sent(),
                 (QStringList{"resetPaymentState(navigateBackToPresale: true, resetAmount: false)", "showTips"}));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class lives in this source file.
QTEST_MAIN(FlowControllerTest)
#include "FlowControllerTest.moc"
