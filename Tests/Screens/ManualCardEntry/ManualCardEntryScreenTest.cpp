/*
 * Drives the manual card-entry form through Qt Test, checking validation, the charge button, the
 * expiry field and the scanner. A `Form` fixture builds a served flow with an amount of $10.00 and
 * presents the screen over a host window in the kit's default `Style`. Tests then fill its named
 * fields, type keys or paste, and read back the charge button's label, enabled state and icon
 * symbol, plus the actions the flow receives. Further tests cover the card scanner: how scan
 * results fill the form, the toolbar opening the scanner, the overlay's card window, recognition
 * of rendered card images through `cardImage`, and pictures chosen from a file. Pictures and
 * screenshots go to `Test::outputDirectory` with card number and security code masked.
 */
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>

#include "Architecture/ManualCardEntry/CardDataRules.h"
#include "Core/NotificationCenter.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/ManualCardEntry/CardComponentField.h"
#include "Screens/ManualCardEntry/CardScannerOverlayView.h"
#include "Screens/ManualCardEntry/CardScannerScreen.h"
#include "Screens/ManualCardEntry/CardScannerToolbar.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/ManualCardEntry/ManualCardFixture.h"
#include "Screens/ManualCardEntry/CardImage.h"
#include "Harness/HostilePictures.h"
#include "Harness/ScreenShots.h"
#include "Harness/TestOutput.h"
#include "UI/ButtonStyle.h"
#include "UI/StyleSheet.h"
#include "UI/SystemColors.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::ManualCardTest;

namespace {

// Appends the first digit from 0 to 9 that makes `body` pass `CardDataRules::passesLuhnCheck`, or
// returns an empty string if no digit does. Used to build a number that passes Luhn but has an
// unusual first digit.
QString withCheckDigit(const QString& body) {
    for (int d = 0; d <= 9; ++d) {
        if (CardDataRules::passesLuhnCheck(body + QString::number(d))) return body + QString::number(d);
    }
    return {};
}

// The card form as the merchant sees it: over a host's window, in the kit's style, so that the
// sheets it presents (the scanner) come over that window as they do in the flow.
struct Form {
    // Members are built in declaration order. The flow, the call observer, the device status and
    // the host therefore all exist before `screen` is constructed from `flow.store` and
    // `deviceStatus`.
    ServedFlow flow;
    std::shared_ptr<CallObserver> calls = std::make_shared<CallObserver>();
    DeviceStatus deviceStatus{calls, false};
    QWidget host; // owns the screen
    // Allocated with `new` and kept as a reference; `Form` never deletes it and leaves it to the
    // host it is presented over.
    ManualCardEntryScreen& screen =
        *new ManualCardEntryScreen(Screens::ManualCardEntryViewStore::scope(flow.store), deviceStatus);

    Form() {
        // The amount goes into the flow before presenting, which is where the "Charge $10.00"
        // label in the expected results comes from.
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        Test::presentOverAHost(&host, &screen, Style{});
    }
    CardComponentField* field(const char* name) { return screen.findChild<CardComponentField*>(name); }
    QPushButton* charge() { return screen.findChild<QPushButton*>("chargeButton"); }
    // Sets the five fields in the order name, number, expiry, security code, ZIP.
    // `QStringList::value` returns an empty string past the end, so a shorter list clears the
    // remaining fields.
    void fill(const QStringList& values) {
        const char* names[] = {"cardholderNameField", "cardNumberField", "expirationField", "securityCodeField",
                               "zipCodeField"};
        for (int i = 0; i < 5; ++i) field(names[i])->setText(values.value(i));
    }
    // Pictures never show the card's number or security code.
    void save(const QString& name) {
        QApplication::processEvents(); // the picture of the laid-out form, as it is painted
        // Masks the number and security code only for the grab, then restores normal echo so later
        // reads of the fields see plain text again.
        field("cardNumberField")->setEchoMode(QLineEdit::Password);
        field("securityCodeField")->setEchoMode(QLineEdit::Password);
        screen.grab().save(Test::outputDirectory() + "/ManualCardEntry-" + name + ".png");
        field("cardNumberField")->setEchoMode(QLineEdit::Normal);
        field("securityCodeField")->setEchoMode(QLineEdit::Normal);
    }
};

// A Luhn-valid test number, used both as input and as the digits expected after spaces are
// dropped.
const QString visa = QStringLiteral("4111111111111111");

} // namespace

class ManualCardEntryScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test and overrides a setting the scanner reads, so the camera usage
    // text is present.
    void initTestCase() {
        Setting::setOverride(QStringLiteral("camera_usage_description"), QStringLiteral("Scans the payer's card."));
    }

    // Rows give field values in fill order, the expected button label and a picture name; an empty
    // picture name saves nothing. The label lists every field that fails, and the button is
    // enabled only when the label starts with "Charge".
    void chargeButtonFollowsValidation_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("picture");
        QTest::newRow("empty") << QStringList{} << "Fill out all fields"
                               << "empty";
        // Any empty field wins over the other fields' errors, whatever they are.
        QTest::newRow("one empty field among wrong ones")
            << QStringList{"J", "12", "", "1", "1"} << "Fill out all fields"
            << "";
        // A single-letter name and a single-digit month ("1/39") are accepted.
        QTest::newRow("one-letter name") << QStringList{"J", "4111 1111 1111 1111", "1/39", "123", "12345"}
                                         << "Charge $10.00"
                                         << "valid";
        // A dashed number, month 13 and a four-digit ZIP are each flagged, and the label joins all
        // three.
        QTest::newRow("number, expiry and zip") << QStringList{"Jo", "4111-1111-1111-1111", "13/30", "123", "1234"}
                                                << "Check number, expiration, and ZIP code"
                                                << "invalid";
        // "4111" is too short and a five-digit CVV is refused, while a four-digit year ("01/2039")
        // is accepted.
        QTest::newRow("number and cvv") << QStringList{"Jo", "4111", "01/2039", "12345", "12345"}
                                        << "Check number and CVV"
                                        << "";
        // A number that passes Luhn but whose brand cannot be named is still refused, while the
        // four-digit security code beside it passes.
        QTest::newRow("brand the card reference cannot name")
            << QStringList{"Jo", withCheckDigit("211111111111111"), "1/39", "1234", "12345"} << "Check number"
            << "";
        // A past expiry ("01/20") is refused on its own.
        QTest::newRow("past expiry") << QStringList{"Jo", visa, "01/20", "123", "12345"} << "Check expiration"
                                     << "";
    }
    // Besides the label, checks the layout: there is no horizontal scroll bar, and the charge
    // button's whole rectangle lies inside the scroll area's viewport.
    void chargeButtonFollowsValidation() {
        QFETCH(QStringList, values);
        QFETCH(QString, label);
        QFETCH(QString, picture);
        Form form;
        form.fill(values);
        QCOMPARE(form.charge()->text(), label);
        QCOMPARE(form.charge()->isEnabled(), label.startsWith("Charge"));
        if (!picture.isEmpty()) form.save(picture);
        // The form fits the width it is given: nothing to scroll sideways, the button whole.
        QApplication::processEvents();
        auto* area = form.screen.findChild<QScrollArea*>();
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // Maps the button's origin into viewport coordinates so its rectangle can be tested
        // against the viewport rectangle.
        QVERIFY(area->viewport()->rect().contains(
            QRect(form.charge()->mapTo(area->viewport(), QPoint(0, 0)), form.charge()->size())));
    }

    // The action look: the host's action colour behind "Charge", the pale disabled fill
    // behind every other label, each with its mark.
    void chargeButtonLooks() {
        Form form;
        // Samples the button 6 pixels in from its left edge at mid-height, after pending events
        // are processed so the latest state is painted.
        const auto fill = [&] {
            QApplication::processEvents();
            auto* button = form.charge();
            return button->grab().toImage().pixelColor(6, button->height() / 2);
        };
        // The `symbol` property names the button's icon for each state: an empty form, an invalid
        // one, a valid one and no connection each have their own symbol.
        QCOMPARE(form.charge()->property("symbol").toString(), QStringLiteral("keyboard.fill"));
        // An empty form gives the button the pale secondary-background fill.
        QCOMPARE(fill(), UI::SystemColors::secondaryBackground());
        QVERIFY(!form.charge()->icon().isNull());
        form.fill({"Jo", "4111-1111-1111-1111", "1/39", "123", "12345"});
        QCOMPARE(form.charge()->property("symbol").toString(), QStringLiteral("exclamationmark.triangle.fill"));
        form.fill({"Jo", visa, "1/39", "123", "12345"});
        QCOMPARE(form.charge()->property("symbol").toString(), QStringLiteral("creditcard.fill"));
        // Only a valid form gets the host's action colour behind the label.
        QCOMPARE(fill(), UI::ButtonStyle::actionColor(Style{}));
        QVERIFY(form.charge()->height() >= 50);
        // Losing the connection turns a valid form's button back to the disabled fill with the
        // no-connection symbol.
        form.deviceStatus.reachabilityChanged(DeviceStatus::Connection::none);
        QCOMPARE(form.charge()->property("symbol").toString(), QStringLiteral("wifi.slash"));
        QCOMPARE(fill(), UI::SystemColors::secondaryBackground());
        form.deviceStatus.reachabilityChanged(DeviceStatus::Connection::wifi);
    }

    // No connection overrides the validation label. Once the connection returns, the label shows
    // the validation result again.
    void noConnectionWins() {
        Form form;
        form.fill({"Jo", "4111", "", "", ""});
        form.deviceStatus.reachabilityChanged(DeviceStatus::Connection::none);
        QCOMPARE(form.charge()->text(), QStringLiteral("No Connection"));
        QVERIFY(!form.charge()->isEnabled());
        form.save("no-connection");
        form.deviceStatus.reachabilityChanged(DeviceStatus::Connection::wifi);
        QCOMPARE(form.charge()->text(), QStringLiteral("Fill out all fields"));
    }

    // A full valid form is charged by clicking, and the flow receives the entered details.
    void chargeSendsTheDigits() {
        Form form;
        form.fill({"Jo Payer", "4111 1111 1111 1111", "1/39", "123", "12345"});
        QTest::mouseClick(form.charge(), Qt::LeftButton);
        const auto sent = form.flow.last<Actions::StartManualCardProcessor>();
        QVERIFY(sent);
        // The spaced number arrives as bare digits equal to `visa`; the other fields arrive
        // exactly as typed, in the order number, name, expiry, code, ZIP.
        QCOMPARE(sent->details, (ManualCardExpandedProcessingDetails{visa, "Jo Payer", "1/39", "123", "12345"}));
    }

    // Return on an incomplete form moves focus to the next field instead of charging; Enter on a
    // complete form charges. The screen is made the active window so that
    // `QApplication::focusWidget` reports its fields.
    void enterChargesACompleteForm() {
        Form form;
        QApplication::setActiveWindow(&form.screen);
        form.fill({"Jo Payer", "4111 1111 1111 1111", "", "123", "12345"});
        form.field("cardholderNameField")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // incomplete: on to the next field
        QVERIFY(!form.flow.last<Actions::StartManualCardProcessor>());
        QCOMPARE(QApplication::focusWidget(), form.field("cardNumberField"));
        form.field("expirationField")->setText("1/39");
        // Sent from the card number field, which kept focus after the first Return, once the
        // missing expiry has been filled.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(form.flow.last<Actions::StartManualCardProcessor>());
    }

    // A name holding what could be a card number (twelve digits or more, spaces or dashes
    // between them or not), however it came into the field, is refused: the button says so and
    // stays off, the field shows a hint that repeats none of it, and Return sends nothing. A name
    // with a few digits is still a name.
    void cardLikeNameIsRefused_data() {
        // Rows give the name, how it enters the field ("typed", "set" or "pasted"), and whether
        // the form must refuse it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a plain name") << "Jo Payer"
                                      << "typed" << false;
        QTest::newRow("a short number") << "Jo Payer 3rd"
                                        << "typed" << false;
        // Eleven digits with separators stay below the twelve-digit threshold, so the name is
        // accepted.
        QTest::newRow("eleven digits") << "Jo 1234-5678 901"
                                       << "typed" << false;
        QTest::newRow("the number alone") << visa << "typed" << true;
        QTest::newRow("embedded") << "ann" + visa + " jo"
                                  << "typed" << true;
        QTest::newRow("spaced") << "Jo 4111 1111 1111 1111"
                                << "typed" << true;
        QTest::newRow("dashed") << "4111-1111-1111-1111"
                                << "typed" << true;
        QTest::newRow("twelve digits, spaced and dashed") << "Jo 1234 - 5678-9012"
                                                          << "typed" << true;
        QTest::newRow("pasted") << "ann " + visa << "pasted" << true;
        QTest::newRow("another script's digits")
            << "Jo " + QString(12, QChar(0xFF11)) << "set" << true; // full-width digits
        // Other ways a card number is written, or pasted with what a copy brings along.
        QTest::newRow("dotted") << "4111.1111.1111.1111"
                                << "typed" << true;
        QTest::newRow("slashed") << "4111/1111/1111/1111"
                                 << "typed" << true;
        QTest::newRow("underscored") << "4111_1111_1111_1111"
                                     << "typed" << true;
        // Invisible separators between digit groups do not hide the number.
        QTest::newRow("zero-width spaces") << "4111\u200B1111\u200B1111\u200B1111"
                                           << "set" << true;
        QTest::newRow("soft hyphens") << "4111\u00AD1111\u00AD1111\u00AD1111"
                                      << "set" << true;
        // `fromUcs4` is used because these code points lie beyond the 16-bit range; each one is a
        // surrogate pair in the `QString`.
        QTest::newRow("digits beyond the first plane")
            << QString::fromUcs4(U"\U0001D7D2\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF"
                                 U"\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF")
            << "set" << true; // mathematical bold digits, as a styled text pastes them
    }
    // Every field except the name is valid, so the name alone decides the label, the hint and
    // whether Return charges.
    void cardLikeNameIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(bool, refused);
        Form form;
        QApplication::setActiveWindow(&form.screen);
        form.fill({"", visa, "1/39", "123", "12345"});
        auto* field = form.field("cardholderNameField");
        field->setFocus();
        // The three entry routes — key clicks, `setText`, and clipboard plus `paste` — must all
        // reach the same check.
        if (entry == "typed") QTest::keyClicks(field, name);
        if (entry == "set") field->setText(name);
        if (entry == "pasted") {
            QApplication::clipboard()->setText(name);
            field->paste();
        }
        // Refusing the name does not change what the field holds.
        QCOMPARE(field->text(), name);
        QCOMPARE(form.charge()->text(), refused ? QStringLiteral("Check name") : QStringLiteral("Charge $10.00"));
        QCOMPARE(form.charge()->isEnabled(), !refused);
        auto* hint = form.screen.findChild<QLabel*>("cardholderNameHint");
        QVERIFY(hint);
        QCOMPARE(hint->isVisible(), refused);
        // The hint must not echo the digits; every refused row built from `visa` contains "1111".
        QVERIFY(!hint->text().contains(QLatin1String("1111")));
        // The request count is taken before Return and compared after events are processed, so a
        // refused name produces no server request.
        const auto requests = form.flow.server.requests().size();
        QTest::keyClick(field, Qt::Key_Return);
        const auto sent = form.flow.last<Actions::StartManualCardProcessor>();
        QCOMPARE(sent.has_value(), !refused);
        if (sent) QCOMPARE(sent->details.cardName, name);
        QCoreApplication::processEvents();
        if (refused) QCOMPARE(form.flow.server.requests().size(), requests);
    }

    // In `typed`, "<" is Backspace, "[" moves left and "*" selects all; in `shown`, "|" marks
    // where the caret must end.
    void expirySlash_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A slash follows a single digit from 2 to 9, or a complete two-digit month.
        QTest::newRow("2") << "2"
                           << "2/";
        QTest::newRow("12") << "12"
                            << "12/";
        // "1" could still begin 10–12, and "13" is no month, so neither gets a slash.
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("13") << "13"
                            << "13";
        // A typed slash after the automatic one is not added again.
        QTest::newRow("slash after slash") << "12//"
                                           << "12/";
        QTest::newRow("whole date") << "1230"
                                    << "12/30";
        // "<" is Backspace: it takes the slash like any other character, and no slash comes back.
        QTest::newRow("whole date, all erased") << "1239<<<<<"
                                                << "";
        QTest::newRow("12, slash erased") << "12<"
                                          << "12";
        QTest::newRow("12, slash and 2 erased") << "12<<"
                                                << "1";
        QTest::newRow("5, all erased") << "5<<"
                                       << "";
        // Trace: "12" shows "12/", the first Backspace leaves "12", the second leaves "1", and
        // typing 1 gives "11/" with a new slash.
        QTest::newRow("retyped after the slash went") << "12<<1"
                                                      << "11/";
        // A digit typed behind a complete month puts an erased slash back, wherever the caret is
        // ("[" moves it one to the left; "|" marks where it ends, at the end when not shown).
        QTest::newRow("12, slash erased, year typed") << "12<39"
                                                      << "12/39";
        QTest::newRow("whole date, year and slash erased, year typed") << "1230<<<30"
                                                                       << "12/30";
        // Trace: "12/9", Left puts the caret before 9, Backspace removes the slash to give "129",
        // and typing 3 restores the slash before it, giving "12/3" then "9", with the caret after
        // 3.
        QTest::newRow("12/9, slash erased before the 9, 3 typed") << "129[<3"
                                                                  << "12/3|9";
        // "*" selects the whole field: a month typed over it is typed afresh and takes its slash.
        QTest::newRow("5 typed over a selected 5/") << "5*5"
                                                    << "5/";
        // Trace: "1230" shows "12/30"; the selection is replaced by "1", then selected and
        // replaced again by "12", which takes its slash.
        QTest::newRow("12 typed over a selected 12/30") << "1230*1*12"
                                                        << "12/";
    }
    void expirySlash() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Form form;
        auto* expiry = form.field("expirationField");
        expiry->setFocus();
        for (QChar c : typed) {
            if (c == u'<') QTest::keyClick(expiry, Qt::Key_Backspace);
            else if (c == u'[') QTest::keyClick(expiry, Qt::Key_Left);
            else if (c == u'*') expiry->selectAll();
            else QTest::keyClick(expiry, c.toLatin1());
            // Events are processed after each key so every keystroke's effect settles before the
            // next one.
            QCoreApplication::processEvents();
        }
        // The caret position is read before "|" is removed; -1 means the caret must be at the end.
        const qsizetype caret = shown.indexOf(u'|');
        shown.remove(u'|');
        QCOMPARE(expiry->text(), shown);
        QCOMPARE(expiry->cursorPosition(), caret < 0 ? shown.size() : caret);
        // The screen's `fields()` must hold the same text, slash included, as the widget shows.
        QCOMPARE(form.screen.fields().cardExp, shown);
    }

    // Pasting "0125" leaves four digits with no slash; the slash is only added for typed keys.
    void pastedExpiryGetsNoSlash() {
        Form form;
        auto* expiry = form.field("expirationField");
        expiry->setFocus();
        QApplication::clipboard()->setText("0125");
        expiry->paste();
        QCoreApplication::processEvents();
        QCOMPARE(expiry->text(), QStringLiteral("0125"));
    }

    // A scan that finds a number fills it in silently; a scan that finds nothing shows an alert.
    void scanResults_data() {
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("alert");
        QTest::newRow("number only") << true << false;
        QTest::newRow("nothing") << false << true;
    }
    void scanResults() {
        QFETCH(bool, number);
        QFETCH(bool, alert);
        Form form;
        // Earlier values are in place so the test can show which fields a scan replaces, clears or
        // leaves alone.
        form.fill({"Old Name", "4000", "1/30", "123", "12345"});
        QStringList tracked;
        // Captures the "scanned" list from the scanner notification's `userInfo`, which names the
        // fields the scan found.
        const auto observer = NotificationCenter::defaultCenter().addObserver(
            "co.quillmark.sdk.manualCardEntry.scanner",
            [&](const Notification& n) { tracked = n.userInfo.value("scanned").toStringList(); });
        ScannedCard card;
        if (number) card.cardNumber = visa;
        form.screen.handleScan(card);
        const auto fields = form.screen.fields();
        // Name and expiry are cleared even when the scan found neither.
        QCOMPARE(fields.cardName, QString());
        QCOMPARE(fields.cardNumber, number ? visa : QString());
        QCOMPARE(fields.cardExp, QString());
        QCOMPARE(fields.cardCVV, QStringLiteral("123")); // never touched by a scan
        // With the name and expiry now empty, the only validation error is `incomplete`.
        QCOMPARE(form.screen.validationErrors(), CardValidationErrors(CardValidationErrors::incomplete));
        const auto* box = form.screen.findChild<QMessageBox*>();
        // A message box counts only when it exists and is visible.
        QCOMPARE(box != nullptr && box->isVisible(), alert);
        if (alert) {
            QCOMPARE(box->text(), QStringLiteral("Couldn't scan the card"));
            Test::shotWithDialogs(&form.screen).save(Test::outputDirectory() + "/ManualCardEntry-scan-failed.png");
        }
        // The tracked list holds "number" when a number was found and nothing otherwise.
        QCOMPARE(tracked, number ? QStringList{"number"} : QStringList{});
    }

    // Clearing `scanAction` on the shared toolbar makes `scanCard` act as if no form were
    // attached.
    void toolbarOpensTheScanner() {
        auto* toolbar = CardScannerToolbar::shared();
        toolbar->scanAction = nullptr;
        toolbar->scanCard(); // before any form: nothing
        Form form;
        auto* button = form.screen.findChild<QPushButton*>("scanCardButton");
        QVERIFY(button);
        // The leading space in the expected title is part of the button text.
        QCOMPARE(button->text(), QStringLiteral(" Scan Card with Camera"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(form.screen.cardScanner());
        QVERIFY(form.screen.cardScanner()->isVisible());
        // The form's bar and the scanner's buttons in the kit's looks, none in the platform's grey.
        QCOMPARE(Test::buttonsWithoutKitLook(&form.host), QStringList{});
        auto* scanner = form.screen.cardScanner();
        auto* choose = scanner->findChild<QPushButton*>("chooseImageButton");
        const QImage shot = Test::savePicture(&form.host, "CardScanner");
        // Samples the choose-image button 3 pixels below its top at mid-width, in the saved
        // screenshot's coordinates, and expects the action colour.
        QCOMPARE(Test::pixelAt(shot, &form.host, choose, QPoint(choose->width() / 2, 3)),
                 UI::ButtonStyle::actionColor(Style{}));
        // The camera's black over the host's window: black in the card's frame, and the white
        // texts on the dimmed black around it.
        const QPoint frame = CardScannerOverlayView::cardWindow(scanner->size()).center().toPoint();
        QVERIFY(Test::sameColor(Test::pixelAt(shot, &form.host, scanner, frame), Qt::black));
        for (const char* name : {"scanTitle", "scanInstruction"}) {
            auto* text = scanner->findChild<QLabel*>(name);
            // A corner pixel of each label must be dark, so the text sits on the dimmed black
            // around the card window.
            QVERIFY2(Test::pixelAt(shot, &form.host, text, QPoint(1, 1)).lightness() < 40, name);
            // More than 20 white pixels show that the text itself is painted white.
            QVERIFY2(Test::pixelsOf(shot, &form.host, text, Qt::white) > 20, name);
        }
    }

    void overlayWindow() {
        // For a 390×844 scanner, the window runs from 36.42 to 353.58 across (width 317.16,
        // centred) and from 111 to 311 down. Edges are scaled by 100 and rounded, so the
        // comparison holds to two decimals without exact floating-point equality.
        const QRectF window = CardScannerOverlayView::cardWindow(QSizeF(390, 844));
        QCOMPARE(qRound(window.left() * 100), 3642);
        QCOMPARE(qRound(window.right() * 100), 35358);
        QCOMPARE(window.top(), 111.0);
        QCOMPARE(window.bottom(), 311.0);
    }

    // A printed card read through the recogniser fills the form.
    void scannedCardImage_data() {
        // `lines` are drawn onto a card image, one per line; `found` names the fields the scan
        // must report.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("whole card") << QStringList{"QUILLMARK BANK", "4111 1111 1111 1111", "VALID THRU 12/39",
                                                   "JOHN SMITH"}
                                    << QStringList{"name", "number", "exp"};
        QTest::newRow("two numbers") << QStringList{"4111 1111 1111 1111", "5555 5555 5555 4444"}
                                     << QStringList{"number"};
        // A 12-digit number is not taken as a card number, while the name on the next line is
        // still found.
        QTest::newRow("partial number") << QStringList{"4111 1111 1111", "JOHN SMITH"} << QStringList{"name"};
        QTest::newRow("garbage") << QStringList{"#@ ~~ %%", "|||| ////"} << QStringList{};
    }
    void scannedCardImage() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, found);
        std::optional<ScannedCard> scanned;
        // The scanner gets a test clock and the shared recogniser, and hands its result to a
        // callback that stores it.
        auto scanner = std::make_unique<CardScannerScreen>(std::make_shared<TestClock>(), CameraTextScanner::shared(),
                                                           [&](const ScannedCard& card) { scanned = card; });
        // No camera is present in the test, so the image goes in through `scanImage`.
        QVERIFY(!scanner->hasCamera());
        scanner->scanImage(cardImage(lines));
        // The result only arrives through the callback, so the test polls for it for up to 120
        // seconds.
        QVERIFY(KeyedCharge::waitUntil([&] { return scanned.has_value(); }, 120000));
        QCOMPARE(scanned->foundFields(), found);
        // Of two numbers either may be taken: no line has precedence over another.
        if (found.contains("number")) QVERIFY(lines.contains(*scanned->cardNumber));
    }

    // A picture of the card chosen from a file shows, and its metadata never reaches what Qt
    // prints as it is decoded.
    void chosenPictureShowsWithoutItsMetadata_data() {
        QTest::addColumn<QByteArray>("bytes");
        // One row per picture from `Test::hostilePictures`, named after it.
        for (const auto& picture : Test::hostilePictures()) QTest::newRow(picture.name) << picture.bytes;
    }
    void chosenPictureShowsWithoutItsMetadata() {
        QFETCH(QByteArray, bytes);
        // The bytes are written and the file closed so that it is complete on disk before the
        // scanner opens it by name.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        file.close();
        std::optional<ScannedCard> scanned;
        auto scanner = std::make_unique<CardScannerScreen>(std::make_shared<TestClock>(), CameraTextScanner::shared(),
                                                           [&](const ScannedCard& card) { scanned = card; });
        scanner->resize(390, 844);
        scanner->show();
        QTest::mouseClick(scanner->findChild<QPushButton*>("chooseImageButton"), Qt::LeftButton);
        auto* dialog = scanner->findChild<QFileDialog*>();
        QVERIFY(dialog);
        {
            // The recorder is scoped to the file selection alone, and `fault()` must stay empty
            // while the picture is decoded.
            const Test::PrintedByQt printed;
            // Emits `fileSelected` directly instead of driving the dialog's own file picker.
            emit dialog->fileSelected(file.fileName());
            QVERIFY2(printed.fault().isEmpty(), qPrintable(printed.fault()));
        }
        dialog->close();
        // A non-null preview pixmap shows the chosen picture was displayed.
        QVERIFY(!scanner->findChild<QLabel*>("cameraPreview")->pixmap().isNull());
        QVERIFY(KeyedCharge::waitUntil([&] { return scanned.has_value(); }, 120000));
    }
};

// `QTEST_MAIN` supplies `main`; the `.moc` include is needed because `Q_OBJECT` is declared in
// this `.cpp` file.
QTEST_MAIN(ManualCardEntryScreenTest)
#include "ManualCardEntryScreenTest.moc"
