/*
 * Tests the amount entry from keystrokes up to the on-screen message. AmountState is the pure
 * model: typed() replays keys on it, and the table rows check the formatted text, its primary
 * (non-grey) prefix, validity, decimal value and whether the last key was refused.
 * PaymentAmountControl wraps that state, takes single keys, reports them through a signal and
 * shakes on refusal. PaymentAmountView adds the validity message, and DecimalPad types into its
 * control. The view tests wire amountChanged back into setAmount, as an owner would, and measure
 * the space under the message in screenshots.
 */
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

#include "ChargeFixture.h"
#include "Core/Log.h"
#include "Screens/Charge/AmountState.h"
#include "Screens/Charge/PaymentAmountControl.h"
#include "Screens/Charge/PaymentAmountView.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;

// Needed so PaymentValidity can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QM::Architecture::PaymentValidity)

namespace {
// Types `keys` on a fresh state; "<" deletes.
AmountState typed(const QString& keys) {
    // Each call starts from a default state, so rows never share input.
    AmountState state;
    for (QChar key : keys) {
        if (key == QLatin1Char('<')) state.deleteBackward();
        else state.insert(key);
    }
    return state;
}

// Gives an empty string when nothing has been logged, instead of reading past an empty list.
QString lastLogLine() { return Log::shared().entries().isEmpty() ? QString() : Log::shared().entries().last().line; }

// The amount entry as the charge screens show it: at its own height at the top of a phone's column.
struct OnPhone {
    QWidget host;
    PaymentAmountView* view;
    // The stretch added after the view takes the spare height, so the view keeps its own height at
    // the top of the column.
    explicit OnPhone(bool showBorder) {
        auto* column = new QVBoxLayout(&host);
        view = new PaymentAmountView(showBorder, &host);
        column->addWidget(view);
        column->addStretch(1);
        Test::showAsPhone(&host);
    }
    // How far under the message row the figure begins in `shot`: the first line of the picture
    // below the row with anything drawn on it across the view.
    int gapUnderMessage(const QImage& shot) const {
        auto* row = view->findChild<QWidget*>("validityRow");
        const int top = row->mapTo(&host, QPoint(0, row->height())).y();
        // Screenshots are taken in device pixels, so logical points are scaled by this ratio
        // before sampling.
        const qreal ratio = shot.devicePixelRatio();
        for (int y = top; y < host.height(); ++y) {
            const QColor background = shot.pixelColor(QPoint(1, y) * ratio);
            for (int x = 0; x < host.width(); ++x)
                if (!Test::sameColor(shot.pixelColor(QPoint(x, y) * ratio), background, 40)) return y - top;
        }
        return host.height();
    }
};
} // namespace

class AmountEntryTest : public QObject {
    Q_OBJECT
private slots:
    // Fixes the "$" symbol and the "," grouping that the expected strings use, whatever the
    // machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void keysBuildTheAmount_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<PaymentValidity>("validity");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("refused");
        // `primary` is the prefix of `formatted` that is not greyed out. For "12.", formatted
        // "$12.00" keeps "$12." as primary, so the "00" shows as grey placeholder cents.
        QTest::newRow("a leading zero is dropped") << "0"
                                                   << "$0"
                                                   << "" << PaymentValidity::lessThanOne << "0" << false;
        QTest::newRow("a point before any dollar does nothing") << "."
                                                                << "$0"
                                                                << "" << PaymentValidity::lessThanOne << "0" << false;
        QTest::newRow("zeros after a dollar digit count") << "007"
                                                          << "$7"
                                                          << "$7" << PaymentValidity::valid << "7" << false;
        QTest::newRow("point shows grey cents") << "12."
                                                << "$12.00"
                                                << "$12." << PaymentValidity::missingCents << "12" << false;
        QTest::newRow("one cent digit") << "12.5"
                                        << "$12.50"
                                        << "$12.5" << PaymentValidity::missingCents << "12.5" << false;
        QTest::newRow("two cent digits") << "12.50"
                                         << "$12.50"
                                         << "$12.50" << PaymentValidity::valid << "12.5" << false;
        QTest::newRow("a third cent digit is refused, still valid")
            << "12.505"
            << "$12.50"
            << "$12.50" << PaymentValidity::valid << "12.5" << true;
        QTest::newRow("a second point is ignored") << "1.2.3"
                                                   << "$1.23"
                                                   << "$1.23" << PaymentValidity::valid << "1.23" << false;
        // Dollars stop at seven digits: the eighth is refused, the amount stays 1234567, and
        // validity becomes tooMuch. The next row shows one deletion then removes a digit from
        // 1234567, not the refused one.
        QTest::newRow("an eighth dollar digit is too much")
            << "12345678"
            << "$1,234,567"
            << "$1,234,567" << PaymentValidity::tooMuch << "1234567" << true;
        QTest::newRow("a deletion after too much") << "12345678<"
                                                   << "$123,456"
                                                   << "$123,456" << PaymentValidity::valid << "123456" << false;
        QTest::newRow("deleting the point") << "12.<"
                                            << "$12"
                                            << "$12" << PaymentValidity::valid << "12" << false;
        QTest::newRow("deleting with nothing typed") << "<"
                                                     << "$0"
                                                     << "" << PaymentValidity::lessThanOne << "0" << false;
        QTest::newRow("the largest amount") << "9999999.99"
                                            << "$9,999,999.99"
                                            << "$9,999,999.99" << PaymentValidity::valid << "9999999.99" << false;
    }

    void keysBuildTheAmount() {
        QFETCH(QString, keys);
        QFETCH(QString, formatted);
        QFETCH(QString, primary);
        QFETCH(PaymentValidity, validity);
        QFETCH(QString, decimal);
        QFETCH(bool, refused);
        const AmountState state = typed(keys);
        QCOMPARE(state.formatted, formatted);
        QCOMPARE(state.formatted.left(state.primaryLength), primary);
        QCOMPARE(state.validity, validity);
        QCOMPARE(state.decimal, *Decimal::fromString(decimal));
        QCOMPARE(state.isOverInserted, refused);
        // tooMuch still counts as a valid amount because the figure shown is the capped one. Only
        // lessThanOne and missingCents make the amount invalid.
        QCOMPARE(state.amount().isValid, validity == PaymentValidity::valid || validity == PaymentValidity::tooMuch);
    }

    void theControlReportsEveryKeyItTakes() {
        PaymentAmountControl control;
        QSignalSpy triggered(&control, &PaymentAmountControl::primaryActionTriggered);
        // A key is reported even when it leaves the amount unchanged. Both "0" on an empty amount
        // and deleting with nothing typed count.
        control.insertText("0"); // changes nothing, still reported
        control.deleteBackward();
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(control.amount(), PaymentAmount::empty());

        // Text that is not a single amount key is dropped without a signal: a letter, empty text,
        // and also a whole amount such as "12.50".
        control.insertText("a");
        control.insertText(QString());
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(lastLogLine(), QStringLiteral("*** empty or long text"));
        control.insertText("12.50");
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(control.amount(), PaymentAmount::empty());
    }

    void pastedAndTypedText() {
        PaymentAmountControl control;
        control.show();
        QApplication::clipboard()->setText("1250.00");
        QTest::keySequence(&control, QKeySequence::Paste);
        // Pasting goes through a different path than typing, and the amount stays empty.
        QCOMPARE(control.amount(), PaymentAmount::empty()); // a pasted amount is not read
        // The "x" is skipped while the keys around it are still taken, giving 12.50.
        QTest::keyClicks(&control, "12.5x0");
        QCOMPARE(control.amount().formatted, QStringLiteral("$12.50"));
        QCOMPARE(control.amount().validity, PaymentValidity::valid);
        QTest::keyClick(&control, Qt::Key_Backspace);
        QCOMPARE(control.amount().validity, PaymentValidity::missingCents);
    }

    // "9.99" fills the cents, so the third cent digit is refused and that refusal starts the
    // shake.
    void aRefusedKeyShakes() {
        PaymentAmountControl control;
        control.show();
        control.insertText("9");
        QVERIFY(!control.isShaking());
        control.insertText(".");
        control.insertText("9");
        control.insertText("9");
        control.insertText("9");
        QVERIFY(control.isShaking());
        QTRY_VERIFY_WITH_TIMEOUT(!control.isShaking(), Test::eventTimeoutMs);
        // When the shake ends, the label is back at its resting x of 0.
        QCOMPARE(control.label()->x(), 0);
        control.deleteBackward();
        QVERIFY(!control.isShaking()); // a deletion never shakes
    }

    void onlyTheEmptyAmountClearsTheControl() {
        PaymentAmountControl control;
        control.insertText("4");
        // Updating the control with a non-empty amount leaves the typed state as it is, so the
        // figure stays "$4".
        control.update(PaymentAmount::of(Decimal(99)));
        QCOMPARE(control.amount().formatted, QStringLiteral("$4"));
        control.update(PaymentAmount::empty());
        QCOMPARE(control.amountState(), AmountState{});
    }

    void validityMessages() {
        OnPhone phone(false);
        PaymentAmountView& view = *phone.view;
        auto* control = view.control();
        // The view only shows what setAmount gives it, so the test feeds each change back the way
        // the owning screen would.
        QObject::connect(&view, &PaymentAmountView::amountChanged, &view,
                         [&](const PaymentAmount& a) { view.setAmount(a); });
        view.setAmount(PaymentAmount::empty());
        QCOMPARE(view.message(), QString());

        // The owner asks when the user goes on with nothing typed; the next change hides it.
        view.setShowValidity(true);
        QCOMPARE(view.message(), QStringLiteral("Please enter at least $1"));
        // The message sits right over the figure, as on the charge screen.
        QVERIFY(phone.gapUnderMessage(Test::saveShot(&phone.host, "amount-entry-less-than-one")) < 40);
        control->insertText("5");
        QCOMPARE(view.message(), QString());
        control->insertText(".");
        view.setShowValidity(true);
        QCOMPARE(view.message(), QStringLiteral("Please enter the full amount"));

        // A refused dollar digit shows its own message, until the amount changes again.
        OnPhone bordered(true);
        PaymentAmountView& full = *bordered.view;
        QObject::connect(&full, &PaymentAmountView::amountChanged, &full,
                         [&](const PaymentAmount& a) { full.setAmount(a); });
        full.setAmount(PaymentAmount::empty());
        // The eighth digit is refused and switches the message to the limit, with no
        // setShowValidity call needed.
        for (QChar key : QStringLiteral("12345678")) full.control()->insertText(key);
        QCOMPARE(full.message(), QStringLiteral("You can't enter more than $9,999,999.99"));
        // A refused key leaves the amount the same, so the message stays up. Only a real change,
        // such as the deletion below, clears it.
        full.control()->insertText("9"); // refused again: same amount, still shown
        QCOMPARE(full.message(), QStringLiteral("You can't enter more than $9,999,999.99"));
        QVERIFY(bordered.gapUnderMessage(Test::saveShot(&bordered.host, "amount-entry-too-much-bordered")) < 40);
        full.control()->deleteBackward();
        QCOMPARE(full.message(), QString());
    }

    void thePadTypesIntoTheControl() {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* view = new PaymentAmountView(false, &host);
        layout->addWidget(view);
        auto* pad = new DecimalPad(view->control(), &host);
        layout->addWidget(pad);
        Test::showAsPhone(&host);
        // The keys 1, 2, "." and 5 are typed, then 5 is deleted and 0 typed, giving 12.0. That
        // shows as "$12.00" with the decimal value 12.
        for (const char* key : {"padKey_1", "padKey_2", "padKey_.", "padKey_5"})
            QTest::mouseClick(host.findChild<QPushButton*>(key), Qt::LeftButton);
        QTest::mouseClick(host.findChild<QPushButton*>("padDelete"), Qt::LeftButton);
        QTest::mouseClick(host.findChild<QPushButton*>("padKey_0"), Qt::LeftButton);
        QCOMPARE(view->control()->amount().formatted, QStringLiteral("$12.00"));
        QCOMPARE(view->control()->amount().decimal, Decimal(12));
        Test::saveShot(&host, "amount-entry-with-pad");
    }
};

QTEST_MAIN(AmountEntryTest)
#include "AmountEntryTest.moc"
