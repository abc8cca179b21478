/*
 * Checks when the card-scanner coordinator hands over a scanned card and what it holds, along with
 * the cardholder-name parser and its word lists. Each Scanner owns a test clock and a coordinator
 * whose callback appends every handed-over card, so a test can count hand-overs and compare the
 * card. Reports are recognized lines keyed by a UUID. After moving the clock, the tests always
 * report once more, so the hand-over is checked on that report.
 */
#include <QTest>

#include "Architecture/ManualCardEntry/CardScannerCoordinator.h"
#include "Architecture/ManualCardEntry/CardholderName.h"

using namespace QM;
using namespace QM::Architecture;

namespace {

struct Scanner {
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    QList<ScannedCard> handedOver;
    // Declared after clock and handedOver so that both exist before the coordinator is built,
    // since members initialize in declaration order; the callback captures this.
    CardScannerCoordinator coordinator{clock, [this](const ScannedCard& card) { handedOver.append(card); }};

    // Sends one (id, transcript) pair per call, as the recognizer reporting a single line.
    void report(const QUuid& id, const QString& transcript) { coordinator.addRecognizedItems({{id, transcript}}); }
};

// Fresh per run: only whether two reports share an id matters.
const QUuid first = QUuid::createUuid();
const QUuid second = QUuid::createUuid();
const QString visa = QStringLiteral("4111 1111 1111 1111");

} // namespace

class CardScannerCoordinatorTest : public QObject {
    Q_OBJECT
private slots:
    // The rows expect a name only for two or three distinct words with no stop word and no unknown
    // words; a trailing expiry stays in the name.
    void names_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("upper case") << "JOHN SMITH"
                                    << "JOHN SMITH";
        QTest::newRow("case kept") << "John Smith"
                                   << "John Smith";
        QTest::newRow("middle initial") << "JOHN A SMITH"
                                        << "JOHN A SMITH";
        QTest::newRow("one word") << "JOHN"
                                  << "";
        QTest::newRow("one distinct word") << "JOHN JOHN"
                                           << "";
        QTest::newRow("four words") << "JOHN ADAM PAUL SMITH"
                                    << "";
        QTest::newRow("stop word") << "VISA JOHN SMITH"
                                   << "";
        QTest::newRow("no known name") << "XQZ PLORB"
                                       << "";
        QTest::newRow("with an expiry") << "JOHN SMITH 12/30"
                                        << "JOHN SMITH 12/30";
        QTest::newRow("empty") << ""
                               << "";
    }
    void names() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        // value_or(QString()) turns "no name" into an empty string, so rows expecting "" check for
        // a failed parse.
        QCOMPARE(CardholderName::parse(line).value_or(QString()), name);
    }

    // Each name word is 2 to 13 letters, all A to Z, and never a stop word; the stop list holds
    // exactly 28 entries.
    void wordListsAreDisjointAndClean() {
        for (const QString& word : CardholderName::nameWords()) {
            QVERIFY2(!CardholderName::stopWords().contains(word), qPrintable(word));
            QVERIFY(word.size() >= 2 && word.size() <= 13);
            QVERIFY(std::all_of(word.begin(), word.end(), [](QChar c) { return c >= 'A' && c <= 'Z'; }));
        }
        QCOMPARE(CardholderName::stopWords().size(), 28);
    }

    void allThreeHandOverAtOnce() {
        Scanner s;
        // Number, expiry and name arrive in one transcript, so the card is handed over without the
        // clock moving; the name comes from "JOHN SMITH", not the bank line.
        s.report(first, "VALID THRU 12/39\n\n" + visa + "\nJOHN SMITH\nBANK OF NOWHERE");
        QCOMPARE(s.handedOver.size(), 1);
        QCOMPARE(s.handedOver[0], (ScannedCard{visa, QStringLiteral("12/39"), QStringLiteral("JOHN SMITH")}));
        QCOMPARE(s.handedOver[0].foundFields(), (QStringList{"name", "number", "exp"}));
        // Handed over once: later reports change nothing.
        s.report(second, "JANE DOE\n" + visa + "\n01/38");
        QCOMPARE(s.handedOver.size(), 1);
    }

    void partialCardAfterTheWindow() {
        Scanner s;
        s.report(first, visa);
        s.clock->advance(std::chrono::milliseconds(3000));
        s.report(first, visa);
        QVERIFY(s.handedOver.isEmpty()); // not strictly more than 3 s yet
        s.clock->advance(std::chrono::milliseconds(1));
        // Reported at 3001 ms, past the window: the number found earlier is kept even though this
        // text reads nothing.
        s.report(first, "garbage %%%");
        QCOMPARE(s.handedOver.size(), 1);
        QCOMPARE(s.handedOver[0], (ScannedCard{visa, std::nullopt, std::nullopt}));
    }

    void unreadableLinesGiveNothing_data() {
        QTest::addColumn<QString>("transcript");
        QTest::newRow("garbage") << "~~ ## @@\n%%%%";
        QTest::newRow("hyphenated number") << "4111-1111-1111-1111";
        QTest::newRow("partial number") << "4111 1111 1111";
        QTest::newRow("20 digits") << "4111 1111 1111 1111 1114";
        QTest::newRow("past expiry") << "VALID THRU 12/20";
    }
    void unreadableLinesGiveNothing() {
        QFETCH(QString, transcript);
        Scanner s;
        s.report(first, transcript);
        // Four seconds is past the window, so a card is handed over even when every field was
        // rejected, with foundFields empty.
        s.clock->advance(std::chrono::seconds(4));
        s.report(first, transcript);
        QCOMPARE(s.handedOver.size(), 1);
        QVERIFY(s.handedOver[0].foundFields().isEmpty());
    }

    void twoNumbersGiveTheFirstTaken() {
        Scanner s;
        s.report(first, visa);
        // The second number comes from another line and is ignored, because the number already
        // taken is kept.
        s.report(second, QStringLiteral("5555 5555 5555 4444"));
        s.clock->advance(std::chrono::seconds(4));
        s.report(first, visa);
        QCOMPARE(s.handedOver.size(), 1);
        QCOMPARE(s.handedOver[0].cardNumber, visa);
    }

    void aLineKeepsItsIdentity() {
        Scanner s;
        // Misread first, then read right: the newest text of the same line counts.
        s.report(first, "4111 1111 1111 111");
        s.report(first, visa);
        // Once the line has given a value it is skipped, even when its text changes.
        s.report(first, "JOHN SMITH");
        s.clock->advance(std::chrono::seconds(4));
        // Only serves to trigger the check after the window; its text adds no field.
        s.report(second, "nothing");
        QCOMPARE(s.handedOver.size(), 1);
        QCOMPARE(s.handedOver[0], (ScannedCard{visa, std::nullopt, std::nullopt}));
    }
};

QTEST_GUILESS_MAIN(CardScannerCoordinatorTest)
#include "CardScannerCoordinatorTest.moc"
