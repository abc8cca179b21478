/*
 * Tests MessageActionView, a message card with optional primary, secondary and call-us actions,
 * and UI::ErrorText. Each test builds a widget, shows it at phone size and reads its children by
 * object name. Buttons are pressed with QTest mouse clicks, and their callbacks write into local
 * lists so the order of effects can be compared. The call-us case also listens on the default
 * NotificationCenter and counts tracked events through a Test::TestTracker. Screenshots are saved
 * through Test::saveScreenshot so a person can look at them.
 */
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <Quillmark/Notifications.h>

#include "Core/NotificationCenter.h"
#include "ScreenTestSupport.h"
#include "SupportScreens/Common/MessageActionView.h"
#include "UI/ErrorText.h"

using namespace QM;
using namespace QM::SupportContent;
using namespace QM::SupportScreens;

class MessageActionViewTest : public QObject {
    Q_OBJECT
private slots:
    void withoutActionsNothingIsTappable() {
        // Only a title and a message are given, so the card must have no QPushButton child at all,
        // yet the icon and title labels still exist.
        MessageActionView card("Something Went Wrong", "Please try again", MessageActionView::SourceDomain::webFeature);
        card.resize(390, 700);
        card.show();
        QVERIFY(card.findChildren<QPushButton*>().isEmpty());
        QVERIFY(!card.findChild<QLabel*>("messageIcon")->pixmap().isNull());
        QCOMPARE(card.findChild<QLabel*>("messageTitle")->text(), QStringLiteral("Something Went Wrong"));
        Test::saveScreenshot(&card, "message-card-plain");
    }

    void actionsSitAtTheBottomInOrder() {
        QStringList ran;
        // Each callback captures `ran` by reference and appends its own name, so one comparison
        // checks both that each button runs its own action and the order of the clicks.
        MessageActionView card("Declined", "The card was declined.\nTry another card.",
                               MessageActionView::SourceDomain::transactionDeclined,
                               MessageActionView::Action{"Try Again", [&] { ran << "primary"; }},
                               MessageActionView::Action{"Cancel", [&] { ran << "secondary"; }});
        // This save happens before resize and show, so it records the card styled but not yet laid
        // out at its final size. The second save under the same name at the end overwrites it with
        // the laid-out card.
        Test::saveScreenshot(&card, "message-card-two-actions"); // styled before it is laid out
        card.resize(390, 700);
        card.show();
        // Lets the pending layout run, so the button heights and positions read below are final.
        QApplication::processEvents();
        auto* primary = card.findChild<QPushButton*>("messagePrimaryAction");
        auto* secondary = card.findChild<QPushButton*>("messageSecondaryAction");
        QCOMPARE(primary->height(), 50);
        QCOMPARE(secondary->height(), 50);
        QVERIFY(primary->y() < secondary->y());
        // geometry().bottom() is inclusive, so adding 1 gives the first row below the button. With
        // a card 700 high, the secondary button must end at 680.
        QCOMPARE(secondary->geometry().bottom() + 1, card.height() - 20); // inside the padding
        QTest::mouseClick(primary, Qt::LeftButton);
        QTest::mouseClick(secondary, Qt::LeftButton);
        QCOMPARE(ran, (QStringList{"primary", "secondary"}));
        QCOMPARE(primary->property("qmStyle").toString(), QStringLiteral("action"));
        QCOMPARE(secondary->property("qmStyle").toString(), QStringLiteral("secondary"));
        Test::saveScreenshot(&card, "message-card-two-actions");
    }

    void callUsRunsTheActionThenTracks() {
        QStringList order;
        // The returned subscription is held for the whole test. Its callback appends "tracked"
        // each time the call-us notification is posted.
        auto observer = NotificationCenter::defaultCenter().addObserver(
            Notifications::tappedCallUs(), [&](const Notification&) { order << "tracked"; });
        // The two std::nullopt values leave out the primary and secondary actions. The third
        // action belongs to call-us, and its title must not show in the call-us text.
        MessageActionView card("Something Went Wrong", "Please try again", MessageActionView::SourceDomain::tapToPay,
                               std::nullopt, std::nullopt,
                               MessageActionView::Action{"not shown", [&] { order << "called"; }});
        Test::TestTracker tracked;
        card.setTracker(tracked.tracker);
        card.resize(390, 700);
        card.show();
        auto* callUs = card.findChild<QPushButton*>("messageCallUsAction");
        QTest::mouseClick(callUs, Qt::LeftButton);
        QTest::mouseClick(callUs, Qt::LeftButton);
        // Two clicks give two pairs. Each press runs the given action first and then posts the
        // tracking notification, and this repeats on every press.
        QCOMPARE(order, (QStringList{"called", "tracked", "called", "tracked"}));
        QCOMPARE(tracked.events->size(), 2);
        const QString text = card.findChild<QLabel*>("messageCallUsText")->text();
        QVERIFY(!text.contains("not shown"));
        QVERIFY(text.contains("(800) 555-0199"));
        Test::saveScreenshot(&card, "message-card-call-us");
    }

    void theNumberTakesTheLinkColour() {
        // Builds a fresh card for each style, so a style applied to one card cannot carry over to
        // the next. It returns the rich text of the call-us label.
        auto numberColour = [](const Style& style) {
            MessageActionView card("T", "M", MessageActionView::SourceDomain::tapToPay, std::nullopt, std::nullopt,
                                   MessageActionView::Action{"", {}});
            UI::StyleSheet::apply(&card, style);
            card.show();
            return card.findChild<QLabel*>("messageCallUsText")->text();
        };
        Style plain(QColor("#123456"));
        // With no link colour set, the number is expected to take the colour passed to Style's
        // constructor.
        QVERIFY(numberColour(plain).contains("color:#123456\">(800)"));
        Style linked(QColor("#123456"));
        linked.colors.linkColor = QColor("#00aa00");
        const QString text = numberColour(linked);
        // Once linkColor is set it wins, and the base colour must not appear anywhere in the text.
        QVERIFY(text.contains("color:#00aa00\">(800)"));
        QVERIFY(!text.contains("#123456"));
        // Where no kit style reaches, the kit's primary colour, never the platform's link blue.
        MessageActionView bare("T", "M", MessageActionView::SourceDomain::tapToPay, std::nullopt, std::nullopt,
                               MessageActionView::Action{"", {}});
        // UI::StyleSheet::apply is never called on this card, so the colour checked next is the
        // fallback used when no style is applied.
        bare.show();
        QVERIFY(bare.findChild<QLabel*>("messageCallUsText")->text().contains("color:#007aff\">(800)"));
    }

    void errorTextWrapsBesideItsMark() {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // The sentence is repeated four times, so at 240 pixels wide it cannot fit on one line.
        auto* error = new UI::ErrorText(QString("The receipt could not be sent. ").repeated(4), &host);
        layout->addWidget(error);
        host.resize(240, 200);
        host.show();
        QApplication::processEvents();
        auto* message = error->findChild<QLabel*>("errorTextMessage");
        QVERIFY(message->wordWrap());
        // A height above two font lines means the label wrapped onto at least three lines instead
        // of being cut.
        QVERIFY(message->height() > message->fontMetrics().height() * 2);
        // The accessible name must equal the full message.
        QCOMPARE(error->accessibleName(), error->message());
        Test::saveScreenshot(&host, "error-text");
    }
};

QTEST_MAIN(MessageActionViewTest)
#include "MessageActionViewTest.moc"
