/*
 * Checks the shared screen pieces through Qt Test by driving real widgets and reading back their
 * text, enabled state, icons and painted pixels. `LoadableButton` is checked against every
 * `Loadable` state, and `LoadableAlertButton` must run its action only after the destructive
 * choice in its alert. `WorkingProgressBar` must animate, clamp and take its colours from the host
 * `Style`. `WorkingHostingController` must clip and own its content, and `Spinner` must paint only
 * its square over a window. Data-driven tests pair a `_data` slot, which fills the rows, with a
 * slot that fetches one row at a time, and some tests save screenshots through `saveShot`.
 */
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "Screens/Common/LoadableAlertButton.h"
#include "Screens/Common/ButtonActivity.h"
#include "Screens/Common/LoadableButton.h"
#include "Screens/Common/Spinner.h"
#include "Screens/Common/WorkingHostingController.h"
#include "Harness/EventTimeout.h"
#include "Harness/ScreenShots.h"
#include "UI/StyleSheet.h"
#include "UI/WorkingProgressBar.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;
using QM::Test::saveShot;

namespace {
using Update = Loadable<int, QString>;

// Returns the first button the box reports with `DestructiveRole`, cast to `QPushButton`, or
// `nullptr` when there is none; this is the button that confirms the alert.
QPushButton* destructiveButton(QMessageBox* box) {
    for (auto* b : box->buttons())
        if (box->buttonRole(b) == QMessageBox::DestructiveRole) return qobject_cast<QPushButton*>(b);
    return nullptr;
}
} // namespace

// Registers `Update` with the meta-type system, which `QTest::addColumn<Update>` and
// `QFETCH(Update, …)` need to keep a `Loadable` in test data.
Q_DECLARE_METATYPE(Update)

class CommonPiecesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a state, whether a failure title is supplied, and the expected title, enabled
    // flag and icon mark. Only the idle row is enabled; loaded, refreshing and failed-refresh rows
    // all keep the success title "Refunded".
    void loadableButtonFollowsTheState_data() {
        QTest::addColumn<Update>("state");
        QTest::addColumn<bool>("withFailureTitle");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("marked");
        QTest::newRow("idle") << Update::idle() << true << "Refund" << true << false;
        // Loading turns the activity mark beside its title.
        QTest::newRow("loading") << Update::loading() << true << "Refunding" << false << true;
        // A loading state that still carries an earlier error reads the same as a plain loading
        // one.
        QTest::newRow("loading again after a failure")
            << Update::loading(QString("e")) << true << "Refunding" << false << true;
        QTest::newRow("failed") << Update::initialFailure("e") << true << "Refund failed" << false << true;
        // With no failure title given, a failed state falls back to the idle title "Refund" but
        // stays disabled and marked.
        QTest::newRow("failed without its own title")
            << Update::initialFailure("e") << false << "Refund" << false << true;
        QTest::newRow("loaded") << Update::loaded(Loaded<int, QString>::loaded(1)) << true << "Refunded" << false
                                << true;
        QTest::newRow("a failed refresh keeps the success")
            << Update::loaded(Loaded<int, QString>::failed("e", 1)) << true << "Refunded" << false << true;
        QTest::newRow("refreshing") << Update::loaded(Loaded<int, QString>::refreshing(1)) << true << "Refunded"
                                    << false << true;
    }

    void loadableButtonFollowsTheState() {
        QFETCH(Update, state);
        QFETCH(bool, withFailureTitle);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QFETCH(bool, marked);
        int taps = 0;
        // The button takes the tap closure and four titles: idle, loading, loaded, and an optional
        // failure title.
        LoadableButton button([&] { ++taps; },
                              {"Refund", "Refunding", "Refunded",
                               withFailureTitle ? std::optional<QString>("Refund failed") : std::nullopt});
        button.show();
        button.setLoadingState(state);
        QCOMPARE(button.text(), label);
        QCOMPARE(button.isEnabled(), enabled);
        // A non-null icon counts as the mark beside the title.
        QCOMPARE(!button.icon().isNull(), marked);
        QTest::mouseClick(&button, Qt::LeftButton);
        // A click reaches the closure only when the row expects the button enabled.
        QCOMPARE(taps, enabled ? 1 : 0);
        // The `ButtonActivity` child runs only while the loading title shows; failed and loaded
        // rows carry a mark that does not turn.
        QCOMPARE(button.findChild<ButtonActivity*>()->isRunning(), label == QLatin1String("Refunding"));
        // Back to idle: the title and the tap come back, and no mark is left turning.
        button.setLoadingState(Update::idle());
        QCOMPARE(button.text(), QStringLiteral("Refund"));
        QVERIFY(button.isEnabled());
        QVERIFY(button.icon().isNull());
        QVERIFY(!button.findChild<ButtonActivity*>()->isRunning());
    }

    // Shows the button in a styled window so the alert is presented as it is in a screen, then
    // tries a dismissal, a confirmation and a click while busy.
    void alertButtonRunsItsActionOnlyWhenConfirmed() {
        QWidget window;
        UI::StyleSheet::apply(&window);
        auto* layout = new QVBoxLayout(&window);
        int refunds = 0;
        auto* button = new LoadableAlertButton(
            {"Refund", "Refunding", "Refunded", std::nullopt},
            {"Refund this payment?", "Refund", "The money goes back to the card."}, [&] { ++refunds; }, &window);
        layout->addWidget(button);
        window.resize(320, 120);
        window.show();

        // Dismissed without the destructive button: nothing runs.
        QTest::mouseClick(button, Qt::LeftButton);
        // After the click the button reports that it is presenting, and `presentedAlert` hands
        // back the box so its text and buttons can be read.
        QVERIFY(button->isPresenting());
        QMessageBox* box = button->presentedAlert();
        QCOMPARE(box->text(), QStringLiteral("Refund this payment?"));
        // Clicking the button with `RejectRole` dismisses the alert without choosing the
        // destructive action.
        for (auto* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::RejectRole) QTest::mouseClick(b, Qt::LeftButton);
        // Polled up to `Test::eventTimeoutMs` rather than checked at once, so the check passes as
        // soon as the alert's closing has been processed.
        QTRY_VERIFY_WITH_TIMEOUT(!button->isPresenting(), Test::eventTimeoutMs);
        QCOMPARE(refunds, 0);

        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(destructiveButton(button->presentedAlert()), Qt::LeftButton);
        // The action has run by the time the destructive click returns, which is checked before
        // the alert is known to be gone.
        QCOMPARE(refunds, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!button->isPresenting(), Test::eventTimeoutMs);

        // Not idle: the button cannot open its alert.
        button->setLoadingState(Update::loading());
        // A click while the state is loading presents nothing, because the alert only opens from
        // idle.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isPresenting());
        // Screenshots of the loading and loaded looks are saved for inspection; they assert
        // nothing.
        saveShot(&window, "common-loadable-alert-button-loading");
        button->setLoadingState(Update::loaded(Loaded<int, QString>::loaded(1)));
        saveShot(&window, "common-loadable-alert-button-loaded");
    }

    // While hidden, the bar takes a new fraction at once. Once shown, it keeps the target but
    // moves the drawn fraction towards it over time.
    void progressBarFollowsTheFraction() {
        UI::WorkingProgressBar bar;
        QCOMPARE(bar.fraction(), 0.0);
        // The bar is not yet shown, so this fraction is read back unchanged without waiting.
        bar.setFraction(0.3);
        QCOMPARE(bar.fraction(), 0.3); // hidden: no animation to wait for
        bar.resize(200, 6);
        bar.show();
        bar.setFraction(0.8);
        QCOMPARE(bar.targetFraction(), 0.8);
        // Right after `setFraction` on a shown bar, `targetFraction` already holds 0.8 while
        // `fraction` is still below it.
        QVERIFY(bar.fraction() < 0.8); // moving there, not jumping
        QTRY_COMPARE_WITH_TIMEOUT(bar.fraction(), 0.8, Test::eventTimeoutMs);
        bar.setFraction(std::nullopt); // indeterminate: an empty bar
        QTRY_COMPARE_WITH_TIMEOUT(bar.fraction(), 0.0, Test::eventTimeoutMs);
        // Out-of-range input is clamped: 7.0 becomes a target of 1.0.
        bar.setFraction(7.0);
        QCOMPARE(bar.targetFraction(), 1.0);
    }

    // Compares painted pixels against the style's progress colours, with and without the host's
    // own colours.
    void progressBarTakesTheHostColours() {
        // Builds a fresh styled root per call, then grabs a 200-pixel bar at half. Pixel x=20 lies
        // in the filled half (0–100) and x=180 in the track.
        auto paint = [](const Style& style) {
            QWidget root;
            UI::StyleSheet::apply(&root, style);
            auto* bar = new UI::WorkingProgressBar(&root);
            bar->setFraction(0.5);
            bar->setGeometry(0, 0, 200, 6);
            root.resize(200, 6);
            root.show();
            QApplication::processEvents();
            const QImage image = bar->grab().toImage();
            return std::pair{image.pixelColor(20, 3), image.pixelColor(180, 3)};
        };
        Style plain(QColor("#123456"));
        QCOMPARE(paint(plain).first, QColor("#123456"));
        // A style that sets no progress colours gives the fill the style's main colour and a fixed
        // light-grey track.
        QCOMPARE(paint(plain).second, QColor(0xe5, 0xe5, 0xea));
        Style own(QColor("#123456"));
        // Setting `progressColor` and `progressTrackColor` on the style overrides both the fill
        // and the track.
        own.colors.progressColor = QColor("#00aa00");
        own.colors.progressTrackColor = QColor("#aa0000");
        QCOMPARE(paint(own).first, QColor("#00aa00"));
        QCOMPARE(paint(own).second, QColor("#aa0000"));
    }

    // Checks that the controller keeps its content inside its own size and deletes that content
    // when it goes.
    void hostingControllerClipsItsContent() {
        auto* tall = new QLabel("A hosted view");
        tall->setObjectName("hosted");
        tall->setMinimumHeight(2000);
        // `QPointer` turns null when the label is destroyed, so the check after the block sees
        // whether the controller deleted its content.
        QPointer<QLabel> guard = tall;
        {
            WorkingHostingController controller(tall);
            controller.resize(320, 480);
            controller.show();
            QApplication::processEvents();
            QCOMPARE(controller.findChild<QLabel*>("hosted"), tall);
            // The label's minimum height of 2000 gives way to the controller's 480: the content is
            // sized to the controller, not beyond it.
            QCOMPARE(tall->height(), 480);
            // The hosting controller paints a white window background.
            QCOMPARE(controller.palette().color(QPalette::Window), QColor(Qt::white));
        }
        QVERIFY(!guard); // released with its screen
    }

    // Over a red window, the spinner must leave everything red except its 100×100 square, and must
    // animate while shown.
    void spinnerShowsOnlyItsSquare() {
        QWidget window;
        window.resize(320, 480);
        window.setStyleSheet("background: #ff0000;");
        window.show();
        Spinner spinner;
        spinner.show(&window);
        // The view controller exists once `show` has attached the spinner to the window.
        auto* controller = spinner.viewController();
        QVERIFY(controller->isVisible());
        QCOMPARE(controller->square()->size(), QSize(100, 100));
        QVERIFY(controller->findChild<ActivityIndicator*>()->isAnimating());
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixelColor(5, 5), QColor("#ff0000")); // clear outside the square
        // The centre of the 320×480 window, (160, 240), is covered by the square, so it must not
        // read as the window's red.
        QVERIFY(shot.pixelColor(160, 240) != QColor("#ff0000"));
        saveShot(&window, "common-spinner");
        spinner.hide();
        // `hide` hides the same view controller that `show` displayed.
        QVERIFY(!controller->isVisible());
    }
};

// `QTEST_MAIN` supplies `main`; the `.moc` include is needed because `Q_OBJECT` is declared in
// this `.cpp` file.
QTEST_MAIN(CommonPiecesTest)
#include "CommonPiecesTest.moc"
