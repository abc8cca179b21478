/*
 * Exercises the onboarding screens: how long the wait screens count and when they warn, the ready
 * screen's confetti and title when the reader comes ready, the education drawings and pages, and
 * the not-enabled screen's phone link. Time moves only when a test advances the RecordingFlow's
 * TestClock, so every duration checked is exact. Analytics arrive as NotificationCenter
 * notifications, which ScreenEvents collects from the moment it is made; the ready screen is
 * driven by posting the `firstTimeReaderReady` notification by name. Several tests also check that
 * no action reaches the flow.
 */
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "Core/Setting.h"
#include "FlowScreenFixture.h"
#include "Harness/EventTimeout.h"
#include "Harness/TestServer.h"
#include "Screens/TapToPay/ConfettiView.h"
#include "Screens/TapToPay/EducationIllustration.h"
#include "Screens/TapToPay/NotEnabledScreen.h"
#include "Screens/TapToPay/OnboardingEducationScreen.h"
#include "Screens/TapToPay/OnboardingWaitScreen.h"
#include "Screens/TapToPay/TapToPayReadyScreen.h"
#include "UI/URLOpener.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Test;
using namespace std::chrono_literals;

// Lets the ready screen's data rows carry an optional colour.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {
// The screen events the analytics wrapper announces.
struct ScreenEvents {
    // Durations in seconds, one per viewed-screen notification, in the order posted.
    QList<double> viewed;
    QList<double> warnings;
    // The observations start when the struct is made and last while it lives, so only
    // notifications posted after that are counted.
    Subscription viewedObservation =
        NotificationCenter::defaultCenter().addObserver(Notifications::viewedScreen(), [this](const Notification& n) {
            viewed << n.userInfo.value("duration").toDouble();
        });
    Subscription warningObservation = NotificationCenter::defaultCenter().addObserver(
        Notifications::screenTimerWarning(),
        [this](const Notification& n) { warnings << n.userInfo.value("duration").toDouble(); });
};

// Sized to 390 by 700 and shown; the returned pointer owns the widget.
template <class W>
std::unique_ptr<W> shown(W* widget) {
    widget->resize(390, 700);
    widget->show();
    return std::unique_ptr<W>(widget);
}
} // namespace

class OnboardingScreensTest : public QObject {
    Q_OBJECT
private slots:
    // The support centre opened from the wait screen reads its content from a closed local port,
    // never the built-in host; https, so that a release mode takes it too.
    void initTestCase() {
        // The https scheme lets a release mode accept the URL; nothing listens on the port.
        Setting::setOverride(QStringLiteral("support_content_base_url"),
                             QStringLiteral("https://127.0.0.1:%1/").arg(Test::TestServer::closedPort()));
    }
    // The drawings stay whole inside their widget: nothing touches its edges.
    void educationIllustrationsAreWhole() {
        using Subject = Screens::EducationIllustration::Subject;
        // Each drawing is rendered at its size hint onto a transparent image, and every pixel of
        // the image's four border rows and columns must stay fully transparent.
        for (const auto subject : {Subject::card, Subject::phone}) {
            Screens::EducationIllustration art(subject);
            art.resize(art.sizeHint());
            QImage image(art.size(), QImage::Format_ARGB32);
            // Filling with transparent first means any pixel left untouched by the drawing has
            // alpha 0.
            image.fill(Qt::transparent);
            art.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(image.pixelColor(x, 0).alpha() == 0 && image.pixelColor(x, image.height() - 1).alpha() == 0);
            for (int y = 0; y < image.height(); ++y)
                QVERIFY(image.pixelColor(0, y).alpha() == 0 && image.pixelColor(image.width() - 1, y).alpha() == 0);
        }
    }

    void waitScreenTracksTheStayAndWarnsWhenItIsLong() {
        RecordingFlow flow;
        ScreenEvents events;
        auto screen = shown(new Screens::OnboardingWaitScreen(Screens::OnboardingWaitScreen::Kind::paymentEnablement,
                                                              Screens::OnboardingViewStore::scope(flow.store),
                                                              Style::defaultStyle()));
        // Twelve seconds, then hiding: one viewed event of 12.0 and no warning.
        flow.clock->advance(12s);
        screen->hide();
        QCOMPARE(events.viewed, QList<double>{12.0});
        QVERIFY(events.warnings.isEmpty());

        screen->show(); // appearing again starts everything anew
        // After 29 seconds the progress is above 0.9 but not yet full.
        flow.clock->advance(29s);
        QVERIFY(screen->progress() > 0.9 && screen->progress() < 1.0);
        flow.clock->advance(21s);
        QCOMPARE(screen->progress(), 1.0);
        // After 50 seconds in all the progress is full, and two warnings came, at 30 and at 45
        // seconds.
        QCOMPARE(events.warnings, (QList<double>{30.0, 45.0}));
        // Appearing again before the first entrance ended still brings the title to its place.
        QVERIFY(Test::waitForEntrances(screen.get()));
        QCOMPARE(screen->findChild<QLabel*>("titleLabel")->x(), screen->findChild<QLabel*>("pleaseWaitLabel")->x());
        saveScreenshot(screen.get(), "onboarding-wait-payment-enablement");
        screen->hide();
        // The second stay lasted 29 + 21 = 50 seconds.
        QCOMPARE(events.viewed.last(), 50.0);
        flow.clock->advance(60s);
        // A minute on a hidden screen adds no warning.
        QCOMPARE(events.warnings.size(), 2); // gone screens do not warn
        QVERIFY(flow.actions.isEmpty());
    }

    void helpPresentsTheSupportCentreOverTheWaitScreen() {
        RecordingFlow flow;
        auto screen = shown(new Screens::OnboardingWaitScreen(Screens::OnboardingWaitScreen::Kind::approvalForTapToPay,
                                                              Screens::OnboardingViewStore::scope(flow.store),
                                                              Style::defaultStyle()));
        flow.clock->advance(10s);
        // Ten seconds already move the progress off zero.
        QVERIFY(screen->progress() > 0.0);
        QVERIFY(Test::waitForEntrances(screen.get()));
        QVERIFY(screen->findChild<QLabel*>("pleaseWaitLabel")->isVisible());
        QVERIFY(!screen->findChild<QLabel*>("pleaseWaitLabel")->text().isEmpty());
        saveScreenshot(screen.get(), "onboarding-wait-approval");
        // The help button presents the support centre over the wait screen, which stays shown
        // underneath.
        QTest::mouseClick(screen->findChild<QPushButton*>("helpButton"), Qt::LeftButton);
        QVERIFY(screen->presentedViewController());
        // Made after the click, so only what comes later is counted: 10 + 31 = 41 seconds pass the
        // 30-second warning once.
        ScreenEvents events;
        flow.clock->advance(31s);
        QCOMPARE(events.warnings.size(), 1); // covered, not gone
        // Dismissed before the wait screen is deleted at the end of the test.
        screen->presentedViewController()->dismiss();
    }

    // A confetti colour in the style is used as it is; without one the particles take the style's
    // primary colour.
    void readyScreenCelebratesTheFirstReadyReader_data() {
        QTest::addColumn<std::optional<QColor>>("confetti");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("confetti colour") << std::optional<QColor>(QColor(Qt::magenta)) << QColor(Qt::magenta);
        QTest::newRow("primary colour") << std::optional<QColor>() << QColor(Qt::darkGreen);
    }
    void readyScreenCelebratesTheFirstReadyReader() {
        QFETCH(std::optional<QColor>, confetti);
        QFETCH(QColor, expected);
        // The style's primary colour is dark green, the expected colour of the second row.
        Style style(QColor(Qt::darkGreen));
        style.colors.confettiColor = confetti;
        RecordingFlow flow;
        auto screen = shown(new Screens::TapToPayReadyScreen(Screens::OnboardingViewStore::scope(flow.store), style));
        QCOMPARE(screen->confetti()->particleColor(), expected);
        // No confetti falls until the reader is ready.
        QCOMPARE(screen->confetti()->birthRate(), 0.0);
        auto* title = screen->findChild<QLabel*>("titleLabel");
        // The reader comes ready while the first title still slides in: the new one ends in its place.
        NotificationCenter::defaultCenter().post(QStringLiteral("firstTimeReaderReady"));
        QVERIFY(screen->isShowingReady());
        QCOMPARE(screen->findChild<QLabel*>("titleLabel")->text(), Screens::TapToPayReadyScreen::readyTitle());
        // Once ready, the confetti falls at 64.
        QCOMPARE(screen->confetti()->birthRate(), 64.0);
        QTest::qWait(1200); // the checkmark and the first confetti, and the title's slide over
        QTRY_VERIFY_WITH_TIMEOUT(screen->confetti()->liveParticles() > 0, Test::eventTimeoutMs);
        // Polls until the title's x settles on the left edge of the layout's contents.
        QTRY_COMPARE_WITH_TIMEOUT(title->x(), screen->layout()->contentsRect().left(), Test::eventTimeoutMs);
        saveScreenshot(screen.get(), QStringLiteral("onboarding-ready-") + QTest::currentDataTag());

        // The confetti falls behind the texts: once many pieces cross the title, every pixel
        // of its letters is still the letters' own.
        const QRect titleArea(title->mapTo(screen.get(), QPoint(0, 0)), title->size());
        QImage with;
        QImage without;
        // Grabs the title's area with the confetti shown and hidden, counts the pixels that
        // differ, and leaves the confetti shown again; both images stay for the check below.
        auto piecesOverTitle = [&] {
            with = screen->grab(titleArea).toImage();
            screen->confetti()->hide();
            without = screen->grab(titleArea).toImage();
            screen->confetti()->show();
            int changed = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
            return changed;
        };
        // Waits until more than 400 pixels over the title differ, so enough pieces are crossing
        // it.
        QVERIFY(QTest::qWaitFor([&] { return piecesOverTitle() > 400; }, Test::eventTimeoutMs));
        // The letters' solid pixels, in the title's own colour; their antialiased edges may blend.
        const QRgb ink = title->palette().color(QPalette::WindowText).rgb();
        int letterPixels = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                // Only pixels exactly in the title's ink colour, without confetti, count as solid
                // letter pixels.
                if (without.pixel(x, y) != ink) continue;
                ++letterPixels;
                QVERIFY2(with.pixel(x, y) == without.pixel(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // Over 100 letter pixels were checked, so the check above did not pass on an empty title.
        QVERIFY(letterPixels > 100);
    }

    void aReadyScreenThatWentAwayIgnoresTheReader() {
        RecordingFlow flow;
        auto screen = shown(
            new Screens::TapToPayReadyScreen(Screens::OnboardingViewStore::scope(flow.store), Style::defaultStyle()));
        screen->hide();
        // The notification reaches a hidden screen, which stays on its first title.
        NotificationCenter::defaultCenter().post(QStringLiteral("firstTimeReaderReady"));
        QVERIFY(!screen->isShowingReady());
    }

    void educationPagesRaiseTheirInstructions() {
        auto card = shown(new Screens::OnboardingEducationScreen(Screens::OnboardingEducationScreen::Kind::cardPay));
        // The card page has four instruction labels.
        QCOMPARE(card->instructionsLabels().size(), 4);
        // Wrapped lines of an instruction are indented under its first.
        QVERIFY(card->instructionsLabels().first()->text().contains("margin-left:20px; text-indent:-20px"));
        QTest::qWait(1200); // the last line has risen by 1.1 s
        saveScreenshot(card.get(), "onboarding-card-education");
        auto phone = shown(new Screens::OnboardingEducationScreen(Screens::OnboardingEducationScreen::Kind::phonePay));
        // Only a screenshot is taken of the phone page, after a second.
        QTest::qWait(1000);
        saveScreenshot(phone.get(), "onboarding-phone-education");
    }

    void notEnabledScreenDialsTheSupportLine() {
        RecordingFlow flow;
        Style style(QColor(Qt::darkGreen));
        style.colors.linkColor = QColor(Qt::red);
        // Builds the rich contact text from the style's link colour and gray for the rest.
        const QString text = Screens::NotEnabledScreen::contactText(style, QColor(Qt::gray));
        // Only the number takes the link colour.
        QCOMPARE(text.count(QColor(Qt::red).name()), 1);
        // The number comes after the toll-free line break.
        QVERIFY(text.indexOf("call us toll-free at<br/>") < text.indexOf(QColor(Qt::red).name()));

        QList<QUrl> opened;
        // The handler records each URL and answers true, so the screen opens nothing itself.
        UI::URLOpener::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        auto screen = shown(new Screens::NotEnabledScreen(Screens::OnboardingViewStore::scope(flow.store), style));
        saveScreenshot(screen.get(), "onboarding-not-enabled");
        QTest::mouseClick(screen->findChild<QPushButton*>("contactButton"), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().startsWith("tel://"));
        QCOMPARE(opened.first().toString().mid(6).size(), 10);
        // An empty handler clears the recording one, which refers to this function's local list.
        UI::URLOpener::setHandler({});
        QVERIFY(flow.actions.isEmpty());
    }
};

QTEST_MAIN(OnboardingScreensTest)
#include "OnboardingScreensTest.moc"
