#include <QTest>

#include "FlowFixture.h"

using namespace QM;
using namespace QM::DomainTest;

Q_DECLARE_METATYPE(std::optional<QM::TipAmount>)
Q_DECLARE_METATYPE(std::optional<QJsonObject>)

namespace {

std::optional<Decimal> decimal(const char* text) {
    if (!*text) return std::nullopt;
    return Decimal::literal(text);
}

} // namespace

// The money of one charge: amount, sales tax, tip and total, as the charge screens build it.
class ChargeTest : public QObject {
    Q_OBJECT

private slots:
    void total_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("taxRate");
        QTest::addColumn<bool>("taxThisCharge");
        QTest::addColumn<bool>("tipsOn");
        QTest::addColumn<std::optional<TipAmount>>("tip");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("tipAmount");
        QTest::addColumn<QString>("total");

        const auto pct = [](const char* p) { return std::optional<TipAmount>(TipAmount::percentage(Decimal::literal(p))); };
        // 10.00 at 8.25 %: tax 0.825 up to 0.83; 15 % of 10.83 is 1.6245, up to 1.63.
        QTest::newRow("worked example") << "10.00" << "0.0825" << true << true << pct("0.15") << "0.83" << "1.63" << "12.46";
        QTest::newRow("tax off for this charge") << "10.00" << "0.0825" << false << true << pct("0.15") << "" << "1.50" << "11.50";
        QTest::newRow("tax rounds up") << "9.99" << "0.06" << true << false << std::optional<TipAmount>() << "0.60" << "" << "10.59";
        QTest::newRow("tip rounds up") << "10.00" << "0.06" << false << true << pct("0.15501") << "" << "1.56" << "11.56";
        QTest::newRow("no tip chosen") << "10.00" << "0.06" << true << true << std::optional<TipAmount>(TipAmount::none())
                                       << "0.60" << "0" << "10.60";
        QTest::newRow("custom tip") << "20.00" << "0.06" << false << true
                                    << std::optional<TipAmount>(TipAmount::customTip(amount("2.5"))) << "" << "2.50" << "22.50";
        QTest::newRow("zero amount with tax") << "0" << "0.06" << true << false << std::optional<TipAmount>() << "0" << ""
                                              << "0";
        QTest::newRow("exact cents stay") << "1.20" << "0.5" << true << false << std::optional<TipAmount>() << "0.60" << ""
                                          << "1.80";
    }
    void total() {
        QFETCH(QString, amount);
        QFETCH(QString, taxRate);
        QFETCH(bool, taxThisCharge);
        QFETCH(bool, tipsOn);
        QFETCH(std::optional<TipAmount>, tip);
        QFETCH(QString, tax);
        QFETCH(QString, tipAmount);
        QFETCH(QString, total);

        Flow flow;
        flow.send(Actions::EnableTips{tipsOn});
        flow.send(Actions::SetTaxRate{Decimal::literal(taxRate.toLatin1())});
        flow.send(Actions::EnableSalesTaxForThisTransaction{taxThisCharge});
        flow.send(Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal(amount.toLatin1()))});
        flow.send(Actions::SetTransactionType{TransactionType::tapToPay});
        flow.send(Actions::StartTransaction{});
        if (tipsOn) {
            // The first start asks for a tip; choosing one starts the charge again.
            QCOMPARE(flow.count<Actions::ShowTips>(), 1);
            QCOMPARE(flow.count<Actions::StartTapToPayTransaction>(), 0);
            QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale, Kind::tips}));
            flow.send(Actions::SetTipAmount{tip});
        }
        const auto start = flow.last<Actions::StartTapToPayTransaction>();
        QVERIFY(start);
        QCOMPARE(start->setup.salesTaxAmount, decimal(tax.toLatin1()));
        QCOMPARE(start->setup.tipAmount, decimal(tipAmount.toLatin1()));
        QCOMPARE(start->setup.amount, Decimal::literal(total.toLatin1()));
    }

    void perChargeSwitchFollowsAtOnce() {
        Flow flow;
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        QCOMPARE(flow.state().salesTaxAmount, std::nullopt);
        flow.send(Actions::EnableSalesTaxForThisTransaction{true});
        QCOMPARE(flow.state().salesTaxAmount, decimal("0.60"));
        flow.send(Actions::EnableSalesTaxForThisTransaction{false});
        QCOMPARE(flow.state().salesTaxAmount, std::nullopt);
        // Turning the merchant's setting on leaves the per-charge switch off.
        flow.send(Actions::EnableSalesTaxForThisTransaction{true});
        flow.send(Actions::EnableSalesTax{true});
        QVERIFY(!flow.state().isSalesTaxEnabledForThisTransaction);
        QCOMPARE(flow.state().salesTaxAmount, std::nullopt);
    }

    void customTipIsKeptAsTyped() {
        Flow flow;
        flow.send(Actions::EnableTips{true});
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::CustomTipAmountInput{amount("2.555")});
        QCOMPARE(flow.state().tipAmount, decimal("2.555"));
        // A tip is already there: the charge starts without asking again.
        flow.send(Actions::StartTransaction{});
        QCOMPARE(flow.count<Actions::ShowTips>(), 0);
        QCOMPARE(flow.last<Actions::StartTapToPayTransaction>()->setup.amount, Decimal::literal("12.555"));
    }

    void nilTipAsksAgain() {
        Flow flow;
        flow.send(Actions::EnableTips{true});
        flow.send(Actions::SetTipAmount{std::nullopt});
        QCOMPARE(flow.state().tipAmount, std::nullopt);
        QCOMPARE(flow.count<Actions::ShowTips>(), 1);
    }

    void resetClearsTheChargeButKeepsItsSwitches() {
        Flow flow;
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::EnableSalesTaxForThisTransaction{true});
        flow.send(Actions::SetTipAmount{TipAmount::none()});
        flow.send(Actions::SetCardRef{QStringLiteral("REF")});
        flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});

        flow.send(Actions::ResetPaymentState{false, false});
        QCOMPARE(flow.state().paymentAmountInput, amount("10.00"));
        QCOMPARE(flow.state().tipAmount, std::nullopt);
        QCOMPARE(flow.state().salesTaxAmount, decimal("0.60")); // worked out again
        QCOMPARE(flow.state().cardRef, std::nullopt);
        QVERIFY(flow.state().isSalesTaxEnabledForThisTransaction);
        QCOMPARE(flow.state().transactionType, TransactionType::manualCardEntry);

        flow.send(Actions::ResetPaymentState{true, true});
        QCOMPARE(flow.state().paymentAmountInput, PaymentAmount::empty());
        QCOMPARE(flow.state().salesTaxAmount, decimal("0")); // a zero amount taxes to 0, not nil
        QCOMPARE(flow.state().navigation, Navigation::navigate({Kind::presale}));
    }

    void loginSettings_data() {
        QTest::addColumn<std::optional<QJsonObject>>("settings");
        QTest::addColumn<bool>("tips");
        QTest::addColumn<bool>("salesTax");
        QTest::addColumn<QString>("taxRate");
        QTest::newRow("8.25 percent") << std::optional<QJsonObject>(Backend::settings(true, true, "8.25")) << true << true
                                      << "0.0825";
        QTest::newRow("7 percent is exact") << std::optional<QJsonObject>(Backend::settings(false, true, "7")) << false << true
                                            << "0.07";
        QTest::newRow("no settings") << std::optional<QJsonObject>() << false << false << "0.03";
    }
    void loginSettings() {
        QFETCH(std::optional<QJsonObject>, settings);
        QFETCH(bool, tips);
        QFETCH(bool, salesTax);
        QFETCH(QString, taxRate);
        Flow flow;
        QVERIFY(flow.state().isSalesTaxEnabled);
        QCOMPARE(flow.state().taxRate, Decimal::literal("0.06"));
        QVERIFY(flow.reachPresale(Backend::enabled(), settings));
        QCOMPARE(flow.state().isTipsEnabled, tips);
        QCOMPARE(flow.state().isSalesTaxEnabled, salesTax);
        QCOMPARE(flow.state().taxRate, Decimal::literal(taxRate.toLatin1()));
    }
};

QTEST_GUILESS_MAIN(ChargeTest)
#include "ChargeTest.moc"
