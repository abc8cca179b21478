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

using namespace QM;
using namespace QM::Screens;
using namespace QM::Screens;

Q_DECLARE_METATYPE(QM::Architecture::PaymentValidity)

namespace {
// Types `keys` on a fresh state; "<" deletes.
AmountState typed(const QString& keys) {
    AmountState state;
    for (QChar key : keys) {
        if (key == QLatin1Char('<')) state.deleteBackward();
        else state.insert(key);
    }
    return state;
}

QString lastLogLine() { return Log::shared().entries().isEmpty() ? QString() : Log::shared().entries().last().line; }
} // namespace

class AmountEntryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void keysBuildTheAmount_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<PaymentValidity>("validity");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("refused");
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
        QCOMPARE(state.amount().isValid, validity == PaymentValidity::valid || validity == PaymentValidity::tooMuch);
    }

    void theControlReportsEveryKeyItTakes() {
        PaymentAmountControl control;
        QSignalSpy triggered(&control, &PaymentAmountControl::primaryActionTriggered);
        control.insertText("0"); // changes nothing, still reported
        control.deleteBackward();
        QCOMPARE(triggered.count(), 2);
        QCOMPARE(control.amount(), PaymentAmount::empty());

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
        QCOMPARE(control.amount(), PaymentAmount::empty()); // a pasted amount is not read
        QTest::keyClicks(&control, "12.5x0");
        QCOMPARE(control.amount().formatted, QStringLiteral("$12.50"));
        QCOMPARE(control.amount().validity, PaymentValidity::valid);
        QTest::keyClick(&control, Qt::Key_Backspace);
        QCOMPARE(control.amount().validity, PaymentValidity::missingCents);
    }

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
        QTRY_VERIFY(!control.isShaking());
        QCOMPARE(control.label()->x(), 0);
        control.deleteBackward();
        QVERIFY(!control.isShaking()); // a deletion never shakes
    }

    void onlyTheEmptyAmountClearsTheControl() {
        PaymentAmountControl control;
        control.insertText("4");
        control.update(PaymentAmount::of(Decimal(99)));
        QCOMPARE(control.amount().formatted, QStringLiteral("$4"));
        control.update(PaymentAmount::empty());
        QCOMPARE(control.amountState(), AmountState{});
    }

    void validityMessages() {
        PaymentAmountView view(false);
        Test::showAsPhone(&view);
        auto* control = view.control();
        QObject::connect(&view, &PaymentAmountView::amountChanged, &view,
                         [&](const PaymentAmount& a) { view.setAmount(a); });
        view.setAmount(PaymentAmount::empty());
        QCOMPARE(view.message(), QString());

        // The owner asks when the user goes on with nothing typed; the next change hides it.
        view.setShowValidity(true);
        QCOMPARE(view.message(), QStringLiteral("Please enter at least $1"));
        Test::saveShot(&view, "amount-entry-less-than-one");
        control->insertText("5");
        QCOMPARE(view.message(), QString());
        control->insertText(".");
        view.setShowValidity(true);
        QCOMPARE(view.message(), QStringLiteral("Please enter the full amount"));

        // A refused dollar digit shows its own message, until the amount changes again.
        PaymentAmountView full(true);
        Test::showAsPhone(&full);
        QObject::connect(&full, &PaymentAmountView::amountChanged, &full,
                         [&](const PaymentAmount& a) { full.setAmount(a); });
        full.setAmount(PaymentAmount::empty());
        for (QChar key : QStringLiteral("12345678")) full.control()->insertText(key);
        QCOMPARE(full.message(), QStringLiteral("You can't enter more than $9,999,999.99"));
        full.control()->insertText("9"); // refused again: same amount, still shown
        QCOMPARE(full.message(), QStringLiteral("You can't enter more than $9,999,999.99"));
        Test::saveShot(&full, "amount-entry-too-much-bordered");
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
