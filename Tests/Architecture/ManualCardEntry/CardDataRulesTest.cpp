/*
 * Checks the manual card entry parsing rules with data-driven Qt tests: Luhn validation, which
 * card numbers are accepted, brand lookup from leading digits, expiry parsing against a fixed
 * today, and security and postal code lengths. Each _data slot fills a table of named rows, and
 * the slot of the same name without the suffix runs once per row, reading its columns with QFETCH.
 * Two helpers build inputs: withCheckDigit makes a digit body pass passesLuhnCheck, and grouped
 * splits digits into blocks of four.
 */
#include <QTest>

#include "Architecture/ManualCardEntry/CardDataRules.h"
#include "Architecture/ManualCardEntry/CardType.h"

using namespace QM;
using namespace QM::Architecture;
using namespace QM::Architecture::CardDataRules;

namespace {

// The digits with a check digit appended that makes them pass the Luhn check.
QString withCheckDigit(const QString& body) {
    // Tries each final digit from 0 upward and returns the first candidate that passesLuhnCheck
    // accepts, e.g. body 411111111111111 plus 1 gives 4111111111111111, which the luhn rows show
    // passing.
    for (int d = 0; d <= 9; ++d) {
        const QString candidate = body + QString::number(d);
        if (passesLuhnCheck(candidate)) return candidate;
    }
    // Reached only if no digit passes, in which case the row would test empty input instead of its
    // named case.
    return {};
}

QString grouped(const QString& digits, QChar separator) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before every fourth digit except the first, so 4111111111111111 with '
        // ' becomes 4111 1111 1111 1111, with nothing after the last block.
        if (i > 0 && i % 4 == 0) out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

// A fixed reference date makes the current-month and past-date rows give the same result on every
// run. In the expiration rows, 06/26 is its month and 05/26 is the month before.
const QDate today(2026, 6, 15);

} // namespace

// Q_OBJECT and the private slots let QTest find each slot and run it as a test function.
class CardDataRulesTest : public QObject {
    Q_OBJECT
private slots:
    void luhn_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("passes");
        QTest::newRow("visa test card") << "4111111111111111" << true;
        QTest::newRow("one digit off") << "4111111111111112" << false;
        QTest::newRow("amex") << "378282246310005" << true;
        // Empty input fails even though the single digit 0 passes.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << true;
    }
    void luhn() {
        QFETCH(QString, digits);
        QFETCH(bool, passes);
        QCOMPARE(passesLuhnCheck(digits), passes);
    }

    void cardNumber_data() {
        QTest::addColumn<QString>("text");
        // With anchored true the whole text must be the number. With false, parseCardNumber
        // searches within the text.
        QTest::addColumn<bool>("anchored");
        QTest::addColumn<bool>("accepted");
        const QString visa = "4111111111111111";
        QTest::newRow("visa whole") << visa << true << true;
        QTest::newRow("visa search") << visa << false << true;
        // Space-separated blocks are accepted, and the result must equal the input with its
        // spaces. Hyphen-separated blocks are refused.
        QTest::newRow("visa in groups with spaces") << grouped(visa, ' ') << true << true;
        QTest::newRow("visa in groups with hyphens") << grouped(visa, '-') << true << false;
        QTest::newRow("visa failing Luhn") << "4111111111111112" << true << false;
        QTest::newRow("letters") << "4111a11111111111" << true << false;
        // withCheckDigit makes these rows Luhn-valid, so only the length of 13, 14 or 20 digits
        // causes the rejection.
        QTest::newRow("13 digits matching the pattern") << withCheckDigit("411111111111") << true << false;
        QTest::newRow("14 digit diners") << withCheckDigit("3056930902590") << true << false;
        QTest::newRow("20 digits") << withCheckDigit("4111111111111111111") << false << false;
        QTest::newRow("amex 15") << "378282246310005" << true << true;
        QTest::newRow("mastercard 51") << "5555555555554444" << true << true;
        // The 15-digit body plus its check digit gives a 16-digit number starting 2223, which is
        // accepted like the 55 range.
        QTest::newRow("mastercard 2-series") << withCheckDigit("222300000000000") << true << true;
        QTest::newRow("discover") << "6011111111111117" << true << true;
        // Luhn-valid and inside the pattern, but no brand the card-reference request can send.
        QTest::newRow("starts 21") << withCheckDigit("211111111111111") << true << false;
        QTest::newRow("starts 56") << withCheckDigit("561111111111111") << true << false;
        QTest::newRow("starts 57") << withCheckDigit("571111111111111") << true << false;
        QTest::newRow("starts 35") << withCheckDigit("353011133330000") << true << false;
        QTest::newRow("empty") << "" << true << false;
    }
    void cardNumber() {
        QFETCH(QString, text);
        QFETCH(bool, anchored);
        QFETCH(bool, accepted);
        const auto result = parseCardNumber(text, anchored);
        QCOMPARE(result.has_value(), accepted);
        // An accepted number comes back as the exact input text.
        if (accepted) QCOMPARE(*result, text);
    }

    void cardType_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("type");
        // An empty type means fromCardNumber found no brand.
        QTest::newRow("34") << "341111"
                            << "AMEX";
        QTest::newRow("37") << "371111"
                            << "AMEX";
        QTest::newRow("4") << "4111"
                           << "VISA";
        QTest::newRow("55") << "5511"
                            << "MASTERCARD";
        QTest::newRow("27") << "2711"
                            << "MASTERCARD";
        QTest::newRow("60") << "6011"
                            << "DISCOVER";
        QTest::newRow("65") << "6511"
                            << "DISCOVER";
        QTest::newRow("21") << "2111"
                            << "";
        // Starts with 2 like the 27 row but yields no brand, so a leading 2 alone does not select
        // MASTERCARD.
        QTest::newRow("2131") << "2131"
                              << "";
        QTest::newRow("35") << "3511"
                            << "";
        QTest::newRow("56") << "5611"
                            << "";
    }
    void cardType() {
        QFETCH(QString, digits);
        QFETCH(QString, type);
        const auto found = CardTypes::fromCardNumber(digits);
        // rawValue is called only when a brand was found. Otherwise the comparison uses an empty
        // QString.
        QCOMPARE(found ? CardTypes::rawValue(*found) : QString(), type);
    }

    void expiration_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("anchored");
        QTest::addColumn<QString>("result");
        // The month may have one or two digits and the year two or four. The result is the matched
        // text as written, not normalised.
        QTest::newRow("1/30") << "1/30" << true << "1/30";
        QTest::newRow("01/30") << "01/30" << true << "01/30";
        QTest::newRow("1/2030") << "1/2030" << true << "1/2030";
        QTest::newRow("01/2030") << "01/2030" << true << "01/2030";
        QTest::newRow("current month") << "06/26" << true << "06/26";
        QTest::newRow("previous month") << "05/26" << true << "";
        QTest::newRow("last year") << "12/2025" << true << "";
        // Months outside 1 to 12, a three-digit year, a missing slash and a hyphen separator all
        // yield nothing.
        QTest::newRow("13/30") << "13/30" << true << "";
        QTest::newRow("00/30") << "00/30" << true << "";
        QTest::newRow("1/300") << "1/300" << true << "";
        QTest::newRow("0130") << "0130" << true << "";
        QTest::newRow("01-30") << "01-30" << true << "";
        // Anchored mode rejects surrounding words. Search mode finds 12/30 in the line but still
        // rejects a past date found that way.
        QTest::newRow("line whole") << "VALID THRU 12/30" << true << "";
        QTest::newRow("line searched") << "VALID THRU 12/30" << false << "12/30";
        QTest::newRow("past in a line") << "VALID THRU 12/25" << false << "";
    }
    void expiration() {
        QFETCH(QString, text);
        QFETCH(bool, anchored);
        QFETCH(QString, result);
        // value_or turns a rejected expiry into an empty string, so one column covers both
        // outcomes.
        QCOMPARE(parseExpiration(text, anchored, today).value_or(QString()), result);
    }

    // Year and month are compared as Gregorian numbers, whatever the locale's calendar.
    void expiryComparesGregorianYears() {
        // A past four-digit year is rejected and a later month of the current year is accepted. A
        // non-numeric month and text with no slash are rejected outright.
        QVERIFY(!isExpirationCurrent("12/2025", today));
        QVERIFY(isExpirationCurrent("12/2026", today));
        QVERIFY(!isExpirationCurrent("x/26", today));
        QVERIFY(!isExpirationCurrent("06", today));
    }

    void codes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("securityCode");
        QTest::addColumn<bool>("postalCode");
        // Security codes take three or four digits and postal codes exactly five. Letters and the
        // ZIP+4 form are refused by both.
        QTest::newRow("2 digits") << "12" << false << false;
        QTest::newRow("3 digits") << "123" << true << false;
        QTest::newRow("4 digits") << "1234" << true << false;
        QTest::newRow("5 digits") << "12345" << false << true;
        QTest::newRow("6 digits") << "123456" << false << false;
        QTest::newRow("letters") << "12a" << false << false;
        QTest::newRow("zip plus four") << "12345-6789" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void codes() {
        QFETCH(QString, text);
        QFETCH(bool, securityCode);
        QFETCH(bool, postalCode);
        QCOMPARE(parseSecurityCode(text).has_value(), securityCode);
        QCOMPARE(parsePostalCode(text).has_value(), postalCode);
    }
};

// Runs the tests under QCoreApplication with no GUI. The .moc include supplies the meta-object
// code for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(CardDataRulesTest)
#include "CardDataRulesTest.moc"
