/*
 * Exercises the tap-to-pay flow's screens against a RecordingFlow store: each test shapes the
 * state with `change()`, builds a screen directly or through the screen factory, checks its texts,
 * geometry and kit styling, clicks its buttons and compares the actions the recording reducer
 * kept. Screens are sized and shown by `shown()`, which also hands them to a unique_ptr so they
 * are deleted when the test function returns. `initTestCase` runs before every other slot and
 * points the support content and the diagnostics hosts at a local port with nothing listening, so
 * no screen reaches a real server. Most tests also save a screenshot of each state they check.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "FlowScreenFixture.h"
#include "Harness/EventTimeout.h"
#include "Harness/ScreenWidth.h"
#include "Harness/TestServer.h"
#include "Platform/Device/DeviceInfo.h"
#include "Screens/Common/Spinner.h"
#include "Screens/TapToPay/DeclinedScreen.h"
#include "Screens/TapToPay/ScreenFactory.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/TapToPay/StartingScreen.h"
#include "Screens/TapToPay/TapToPayScreen.h"
#include "Screens/TapToPay/UnsupportedScreen.h"
#include "SupportScreens/Diagnostics/DiagnosticsScreen.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Test;

// QTest::addColumn and QFETCH carry their values in QVariant, so each type a data row holds must
// be a declared metatype.
Q_DECLARE_METATYPE(std::optional<QM::API::ProcessorResponseCode>)
Q_DECLARE_METATYPE(std::optional<QM::Architecture::ManualCardEntryError::Kind>)
Q_DECLARE_METATYPE(QM::Screens::UnsupportedScreen::LaunchSource)

namespace {
// The 390 by 700 size is the one the geometry checks below are written against; the returned
// pointer owns the widget.
template <class W>
std::unique_ptr<W> shown(W* widget) {
    widget->resize(390, 700);
    widget->show();
    return std::unique_ptr<W>(widget);
}

// Finds the label by object name anywhere under the root and presumes it exists.
QString labelText(QWidget* root, const char* name) { return root->findChild<QLabel*>(name)->text(); }

// A message card fills its screen: the icon 36 points below the card's 20-point padding, the
// button on the padding at the bottom edge.
void checkCardFillsTheScreen(QWidget* screen) {
    // Lets pending layout requests run first, so the positions read next are the settled ones.
    QApplication::processEvents();
    auto* icon = screen->findChild<QWidget*>("messageIcon");
    auto* button = screen->findChild<QPushButton*>("messagePrimaryAction");
    // The icon's top edge in screen coordinates: 20 of padding plus 36 below it, so 56.
    QCOMPARE(icon->mapTo(screen, QPoint(0, 0)).y(), 20 + 36);
    // Maps the button's bottom edge, y = height, into the screen; at the shown height of 700 it
    // must land on 680.
    QCOMPARE(button->mapTo(screen, QPoint(0, button->height())).y(), screen->height() - 20);
}
} // namespace

class FlowScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The support centre loads its content, and its diagnostics reach every host of their
    // table: here all of them are closed ports on the loopback.
    void initTestCase() {
        // Every address below uses the same port, so every request the screens make is refused.
        const quint16 closed = TestServer::closedPort();
        Core::Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"),
                                   QStringLiteral("https://127.0.0.1:%1/ttp/").arg(closed));
        // Both diagnostics hosts take the closed port.
        useLocalDiagnosticsHosts(closed, closed);
    }

    // The starting card shows the set-up prompt, and its one button sends a single `start` action.
    void startingScreenStartsTheSetUp() {
        RecordingFlow flow;
        auto screen = shown(new Screens::StartingScreen(Screens::StartingViewStore::scope(flow.store)));
        QCOMPARE(labelText(screen.get(), "messageTitle"),
                 QStringLiteral("Tap to Pay on iPhone has to be set up on this device."));
        checkCardFillsTheScreen(screen.get());
        saveScreenshot(screen.get(), "flow-starting");
        QTest::mouseClick(screen->findChild<QPushButton*>("messagePrimaryAction"), Qt::LeftButton);
        // The list must match exactly, so a second action or a repeated `start` fails the test.
        QCOMPARE(flow.sent(), QStringList{"start"});
    }

    // Each row pairs a processor response code or a manual-entry error with the message the card
    // shows and the reset action its button sends. Any response code, approved or declined, resets
    // both back to presale and the amount; with no code, as in the timeout and empty rows, neither
    // is reset.
    void declinedScreenSaysWhyAndStartsOver_data() {
        QTest::addColumn<std::optional<ProcessorResponseCode>>("code");
        QTest::addColumn<std::optional<ManualCardEntryError::Kind>>("manualError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reset");
        const QString both = "resetPaymentState(navigateBackToPresale: true, resetAmount: true)";
        const QString neither = "resetPaymentState(navigateBackToPresale: false, resetAmount: false)";
        QTest::newRow("fiserv approved") << std::optional(ProcessorResponseCode::fiserv(FiservResponseCode::approved))
                                         << std::optional<ManualCardEntryError::Kind>()
                                         << "The transaction was approved." << both;
        QTest::newRow("express approved")
            << std::optional(ProcessorResponseCode::express(ExpressResponseCode::approved))
            << std::optional<ManualCardEntryError::Kind>() << "The transaction was approved." << both;
        QTest::newRow("declined") << std::optional(
                                         ProcessorResponseCode::fiserv(FiservResponseCode::referralCallAcquirer))
                                  << std::optional<ManualCardEntryError::Kind>()
                                  << "The transaction failed. Please try an alternate card or digital wallet." << both;
        QTest::newRow("timeout") << std::optional<ProcessorResponseCode>()
                                 << std::optional(ManualCardEntryError::Kind::timeout)
                                 << "The server took too long to respond. Please try the charge again." << neither;
        QTest::newRow("nothing") << std::optional<ProcessorResponseCode>()
                                 << std::optional<ManualCardEntryError::Kind>() << "Please try the charge again."
                                 << neither;
    }
    void declinedScreenSaysWhyAndStartsOver() {
        QFETCH(std::optional<ProcessorResponseCode>, code);
        QFETCH(std::optional<ManualCardEntryError::Kind>, manualError);
        QFETCH(QString, message);
        QFETCH(QString, reset);
        RecordingFlow flow;
        // The state is published before the screen is built, so the screen reads it on
        // construction.
        flow.change([&](State& state) {
            state.responseCode = code;
            // Rows without a manual error leave the initial state's error as it is.
            if (manualError) {
                ManualCardEntryError error;
                error.kind = *manualError;
                state.manualCardEntryError = error;
            }
        });
        auto screen = shown(new Screens::DeclinedScreen(Screens::DeclinedViewStore::scope(flow.store)));
        QCOMPARE(labelText(screen.get(), "messageText"), message);
        checkCardFillsTheScreen(screen.get());
        saveScreenshot(screen.get(), QStringLiteral("flow-declined-") + QTest::currentDataTag());
        QTest::mouseClick(screen->findChild<QPushButton*>("messagePrimaryAction"), Qt::LeftButton);
        // One click sends two actions, in this order: the declined screen is dismissed, then the
        // payment state is reset.
        QCOMPARE(flow.sent(), (QStringList{"showTransactionDeclined(false)", reset}));
    }

    // The large turning indicator shows from the first moment of the read (the reader's wait
    // included) until the charge ends; an error shows instead of it.
    void tapToPayScreenShowsTheReadOrItsError() {
        RecordingFlow flow;
        auto screen = shown(new Screens::TapToPayScreen(Screens::TapToPayViewStore::scope(flow.store)));
        // The read's progress is shown only by the turning indicator, never by a progress bar.
        QVERIFY(!screen->findChild<QProgressBar*>());
        auto* spinner = screen->findChild<Screens::ActivityIndicator*>("tapToPaySpinner");
        auto* retry = screen->findChild<QPushButton*>("tapToPayTryAgain");
        QCOMPARE(labelText(screen.get(), "tapToPayText"), QStringLiteral("Tap to Pay in progress…"));
        // Before the loading flag is set the indicator already turns and the retry button is
        // hidden.
        QVERIFY(spinner && spinner->isVisible() && spinner->isAnimating() && !retry->isVisible());
        saveScreenshot(screen.get(), "flow-tap-to-pay-waiting");
        flow.change([](State& state) { state.isTransactionLoading = true; });
        QVERIFY(spinner->isVisible());
        saveScreenshot(screen.get(), "flow-tap-to-pay-reading");

        flow.change([](State& state) {
            // An error with a string payload; the label shows the case name with the payload
            // quoted.
            state.tapToPayError = ReadError(ReadError::Case::invalidVASMerchants, QStringLiteral("m1"));
        });
        QCOMPARE(labelText(screen.get(), "tapToPayText"),
                 QStringLiteral("Tap to Pay failed with error invalidVASMerchants(\"m1\")"));
        QVERIFY(!spinner->isVisible()); // whatever the loading flag says
        saveScreenshot(screen.get(), "flow-tap-to-pay-error");
        // The retry button, hidden until now, sends `retryTransaction` and nothing else.
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(flow.sent(), QStringList{"retryTransaction"});
    }

    // The reader's words in an error show as written, markup or not; however long they are, the
    // screen keeps to the narrowest window.
    void tapToPayErrorShowsAsWritten_data() {
        QTest::addColumn<QString>("markup");
        // One row per markup sample from the harness, named after it.
        for (const auto& markup : outsideMarkups()) QTest::newRow(markup.name) << markup.value;
    }
    void tapToPayErrorShowsAsWritten() {
        QFETCH(QString, markup);
        RecordingFlow flow;
        auto screen = shown(new Screens::TapToPayScreen(Screens::TapToPayViewStore::scope(flow.store)));
        // Shrinks the screen to the harness's narrowest width after `shown()` gave it 390.
        screen->resize(narrowestWidth, 700);
        const ReadError error(ReadError::Case::invalidVASMerchants, markup);
        flow.change([&](State& state) { state.tapToPayError = error; });
        // Width faults and cut-off lines are gathered into one list so a failure reports them all,
        // joined by semicolons.
        const QStringList faults = settledWidthFaults(screen.get()) + cutLines(screen.get());
        saveScreenshot(screen.get(), QStringLiteral("flow-tap-to-pay-error-markup-") +
                                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // The label must show the prefix and the error's own description literally, with no part
        // of it taken as markup.
        const QString fault = markupFault(screen->findChild<QLabel*>("tapToPayText"),
                                          QStringLiteral("Tap to Pay failed with error ") + error.description());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // For the tap-to-pay source the title stays the same whatever the model; for the web feature
    // it follows the model identifier: an older iPhone gets the iOS-version title, a newer one and
    // an unknown model get the device title.
    void unsupportedScreenTextsFollowTheLaunchSourceAndModel_data() {
        QTest::addColumn<Screens::UnsupportedScreen::LaunchSource>("source");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("title");
        using Source = Screens::UnsupportedScreen::LaunchSource;
        QTest::newRow("tap to pay on an iPad") << Source::tapToPay << "iPad13,1"
                                               << "Your device or iOS version isn't supported.";
        QTest::newRow("web on iPhone 8") << Source::webFeature << "iPhone10,1"
                                         << "Your iOS version isn't supported";
        QTest::newRow("web on iPhone 12") << Source::webFeature << "iPhone13,2"
                                          << "Your device isn't supported";
        QTest::newRow("web unknown") << Source::webFeature << "Watch1,1"
                                     << "Your device isn't supported";
    }
    void unsupportedScreenTextsFollowTheLaunchSourceAndModel() {
        QFETCH(Screens::UnsupportedScreen::LaunchSource, source);
        QFETCH(QString, model);
        QFETCH(QString, title);
        // The override is set before the screen is built, since the screen reads the model when it
        // is made; each row sets its own.
        DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, model);
        auto screen = shown(new Screens::UnsupportedScreen(source));
        QCOMPARE(labelText(screen.get(), "unsupportedTitle"), title);
        // The image keeps a fixed 95 by 56 size.
        QCOMPARE(screen->findChild<QLabel*>("unsupportedImage")->size(), QSize(95, 56));
        saveScreenshot(screen.get(), QStringLiteral("flow-unsupported-") + QTest::currentDataTag());
    }

    void manualCardEntryErrorScreenSaysSo() {
        RecordingFlow flow;
        // Built through the factory from a bare configuration, as the navigation would build it.
        std::unique_ptr<Screens::ScreenViewController> controller(
            Screens::makeScreenViewController(screen(Kind::manualCardEntryError), flow.store, Configuration()));
        controller->resize(390, 700);
        controller->show();
        // The first label found under the controller is the message.
        auto* text = controller->findChild<QLabel*>();
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Manual card entry error"));
        saveScreenshot(controller.get(), "flow-manual-card-entry-error");
        // Showing the error screen sends no action to the flow.
        QVERIFY(flow.actions.isEmpty());
    }

    // The support page sits below the flow's screens: it keeps the view store the factory scoped for it, so
    // its taps still reach the flow after the factory's own references are gone.
    void cancellationSupportSendsItsWaysOnToTheFlow() {
        RecordingFlow flow;
        std::unique_ptr<QWidget> page(
            Screens::makeScreen(screen(Kind::cancellationSupport), flow.store, Configuration()));
        page->show();
        QTest::mouseClick(page->findChild<QPushButton*>("tryAgainButton"), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>("keyInManuallyButton"), Qt::LeftButton);
        // Compared as Action values, not descriptions, in the order clicked.
        QCOMPARE(flow.actions, (QList<Action>{Actions::CancellationSupportTryAgain{},
                                              Actions::CancellationSupportOpenManualCardEntry{}}));
    }

    // The support home keeps the login's view store the factory scoped for it: its diagnostics follow the
    // flow's login.
    void supportHomeDiagnosticsFollowTheFlowsLogin() {
        RecordingFlow flow;
        // The support home comes back as a view controller so a navigation controller can push
        // onto it.
        auto* home =
            qobject_cast<UI::ViewController*>(Screens::makeScreen(screen(Kind::support), flow.store, Configuration()));
        QVERIFY(home);
        UI::NavigationController nav(home);
        nav.resize(390, 844);
        nav.show();
        // The device tile pushes the diagnostics screen, which becomes the top controller.
        QTest::mouseClick(home->findChild<QWidget*>("myDeviceTile"), Qt::LeftButton);
        auto* diagnostics = qobject_cast<DiagnosticsAndLogs::DiagnosticsScreen*>(nav.topViewController());
        QVERIFY(diagnostics);
        // Scans the info rows for the one titled Processor and returns its value, or an empty
        // string when no such row exists.
        const auto processor = [&] {
            for (auto* row : diagnostics->findChildren<QWidget*>("infoRow"))
                if (row->property("title").toString() == "Processor")
                    return row->findChild<QLabel*>("infoValue")->text();
            return QString();
        };
        // With the initial, unloaded login the processor reads None.
        QCOMPARE(processor(), QStringLiteral("None"));

        Status::Enabled enabled;
        // A login that succeeded with FiServ credentials in the enabled status's integration.
        enabled.integration.processor.credential = ProcessorCredentials{FiServCredentials{}};
        LoginResponse login;
        login.status.value =
            LoginResponse::LoginStatus::Success{QStringLiteral("token"), Status{enabled}, std::nullopt, std::nullopt};
        flow.change([&](State& state) {
            state.loginState =
                Loadable<LoginResponse, APIError>::loaded(Loaded<LoginResponse, APIError>::loaded(login));
        });
        // The diagnostics pick up the new login after the change is published, so the value is
        // polled until it matches or the timeout runs out.
        QTRY_COMPARE_WITH_TIMEOUT(processor(), QStringLiteral("FiServ"), Test::eventTimeoutMs);
    }

    // Every button on the flow's screens takes one of the kit's looks, none is left to the
    // platform's grey; and in a wide window a screen's column keeps a readable width, centred.
    void everyButtonTakesAKitLook() {
        // The state gives the postsale and transaction details screens a transaction, so they
        // build their real content rather than the unwrapping-failure view.
        State state = State::initial(false);
        Transaction sale;
        sale.formattedAmount = QStringLiteral("$42.00");
        sale.createdOn = QDateTime(QDate(2024, 6, 5), QTime(12, 0), Qt::UTC);
        sale.canRequestReceipt = true;
        state.postsaleState = Postsale::State{TransactionDetails::State(TransactionDetails::Source::postsale, sale)};
        state.selectedTransaction = TransactionDetails::State(TransactionDetails::Source::transactionDetails, sale);
        RecordingFlow flow(state);
        // Every screen kind the flow navigates to, each built in turn on the same store.
        for (auto kind : {Kind::start,
                          Kind::loading,
                          Kind::manualCardEntry,
                          Kind::manualCardEntryError,
                          Kind::waitingForPaymentEnablement,
                          Kind::waitingForApprovalForTapToPay,
                          Kind::cardEducation,
                          Kind::firstTimeSetup,
                          Kind::phoneEducation,
                          Kind::notEnabled,
                          Kind::presale,
                          Kind::tapToPay,
                          Kind::transactions,
                          Kind::transactionDetails,
                          Kind::transactionDeclined,
                          Kind::settings,
                          Kind::support,
                          Kind::tips,
                          Kind::cancellationSupport,
                          Kind::postsale}) {
            // Postsale has its own configuration constructor, taking a flag.
            const auto configuration =
                kind == Kind::postsale ? Navigation::Configuration::postsale(true) : screen(kind);
            std::unique_ptr<Screens::ScreenViewController> controller(
                Screens::makeScreenViewController(configuration, flow.store, Configuration()));
            controller->resize(390, 700);
            controller->show();
            QApplication::processEvents();
            // Lists the buttons still drawn in the platform's style; the failure message names the
            // screen and those buttons.
            const QStringList native = buttonsWithoutKitLook(controller.get());
            QVERIFY2(native.isEmpty(), qPrintable(configuration.description() + ": " + native.join(", ")));

            const int wide = 1200;
            // With the window 1200 wide, a visible button must lie in the centred column: if the
            // readable width were 600, from x = 300 up to 899.
            const int column = Screens::ScreenViewController::readableWidth;
            controller->resize(wide, 700);
            QApplication::processEvents();
            // Only these two screens are saved at the wide size.
            if (kind == Kind::presale || kind == Kind::transactions)
                saveScreenshot(controller.get(), "flow-wide-" + configuration.description());
            for (auto* button : controller->findChildren<QPushButton*>()) {
                // Hidden buttons take no place in the layout and are skipped.
                if (!button->isVisible()) continue;
                const QRect area(button->mapTo(controller.get(), QPoint(0, 0)), button->size());
                QVERIFY2(area.left() >= (wide - column) / 2 && area.right() < (wide + column) / 2,
                         qPrintable(configuration.description() + ": " + button->objectName()));
            }
        }
    }

    // The default state has no postsale state and no selected transaction, so both optional
    // screens must show the unwrapping-failure label instead.
    void optionalScreensShowTheUnwrappingFailureWithoutTheirState() {
        RecordingFlow flow;
        for (auto configuration : {Navigation::Configuration::postsale(true), screen(Kind::transactionDetails)}) {
            std::unique_ptr<Screens::ScreenViewController> controller(
                Screens::makeScreenViewController(configuration, flow.store, Configuration()));
            QVERIFY2(controller->findChild<QLabel*>("unwrappingFailureView"), qPrintable(configuration.description()));
        }
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the test class declares Q_OBJECT
// inside this source file.
QTEST_MAIN(FlowScreensTest)
#include "FlowScreensTest.moc"
