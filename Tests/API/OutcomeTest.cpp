/*
 * Table-driven tests of processor outcome codes. The Fiserv and Express text parsers accept only
 * plain decimal numbers, with an optional leading zero or plus sign, that name a case in their
 * table. Each table is checked by scanning raw values for its cases and gaps. The tests then check
 * descriptions and the text shown to users, equality of ProcessorResponseCode and ProcessorError,
 * and how a cancelled contactless read is recognised.
 */
#include <QtTest>

#include "API/Processor/ProcessorError.h"
#include "API/Processor/ProcessorResponseCode.h"
#include "Platform/ContactlessReader/ContactlessReadError.h"

using namespace QM;
using namespace QM::API;

class OutcomeTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a wire text and the raw value each parser should yield; -1 is the expected
    // value for a rejected text.
    void wireTextToCode_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<int>("fiserv");
        QTest::addColumn<int>("express");
        // Wraps a C string as a present optional; the "absent" row uses an empty optional instead.
        const auto t = [](const char* s) { return std::optional<QString>(QString::fromLatin1(s)); };
        QTest::newRow("leading zero") << t("05") << 5 << 5;
        QTest::newRow("plus sign") << t("+5") << 5 << 5;
        QTest::newRow("plain") << t("5") << 5 << 5;
        // A space, a decimal point, a hex prefix, an empty text and an overflowing number all fail
        // to parse.
        QTest::newRow("leading space") << t(" 5") << -1 << -1;
        QTest::newRow("decimal point") << t("5.0") << -1 << -1;
        QTest::newRow("hexadecimal") << t("0x5") << -1 << -1;
        QTest::newRow("empty") << t("") << -1 << -1;
        QTest::newRow("absent") << std::optional<QString>() << -1 << -1;
        QTest::newRow("overflow") << t("99999999999999999999") << -1 << -1;
        QTest::newRow("negative one") << t("-1") << -1 << -1;
        // 47 is a gap in the Fiserv table; 58 is its last case and 59 lies past it.
        QTest::newRow("fiserv gap 47") << t("47") << -1 << -1;
        QTest::newRow("fiserv last") << t("58") << 58 << -1;
        QTest::newRow("fiserv past end") << t("59") << -1 << -1;
        // 1009 exists only in the Express table, and 1003 is a gap there.
        QTest::newRow("express error") << t("1009") << -1 << 1009;
        QTest::newRow("express gap") << t("1003") << -1 << -1;
        QTest::newRow("minus two") << t("-2") << -1 << -1;
    }
    // Both parsers read the same text, so one row checks both tables.
    void wireTextToCode() {
        QFETCH(std::optional<QString>, text);
        QFETCH(int, fiserv);
        QFETCH(int, express);
        QCOMPARE(rawValue(fiservResponseCodeFromText(text)), fiserv);
        QCOMPARE(rawValue(expressResponseCodeFromText(text)), express);
    }

    // Scans raw values from -5 to 2000 and counts the cases each table accepts.
    void tablesHaveTheirCasesAndGaps() {
        int fiservCases = 0;
        int expressCases = 0;
        for (qint64 raw = -5; raw <= 2000; ++raw) {
            if (const auto code = fiservResponseCodeFromRawValue(raw)) {
                ++fiservCases;
                // Every accepted Fiserv value round-trips through rawValue.
                QCOMPARE(rawValue(*code), raw);
            }
            if (expressResponseCodeFromRawValue(raw)) ++expressCases;
        }
        // The Fiserv table has 54 cases in this range and the Express table 22.
        QCOMPARE(fiservCases, 54);
        QCOMPARE(expressCases, 22);
        for (int gap : {1, 47, 49, 55, 56, 57}) QVERIFY(!fiservResponseCodeFromRawValue(gap));
    }

    // Each code has a technical description, but the user-facing text is either the approved
    // wording or the failed wording.
    void descriptionsAndWording() {
        QCOMPARE(description(FiservResponseCode::declinedBadAuthoriationNumber),
                 QStringLiteral("Declined: Bad Authorization Number"));
        QCOMPARE(description(FiservResponseCode::unknown), QStringLiteral("Unknown FiservResponseCode"));
        QCOMPARE(description(ExpressResponseCode::decline), QStringLiteral("Declined"));
        QCOMPARE(description(ExpressResponseCode::approvedExceptCashback),
                 QStringLiteral("Purchase amount approved, cashback amount declined"));
        const QString approved = QStringLiteral("The transaction was approved.");
        const QString failed =
            QStringLiteral("The transaction failed. Please try an alternate card or digital wallet.");
        QCOMPARE(userFacingDescription(FiservResponseCode::approved), approved);
        QCOMPARE(userFacingDescription(ExpressResponseCode::approved), approved);
        // Unknown codes, and approval variants other than plain approved (VIP approval, approved
        // except cashback, duplicate approved), all get the failed wording.
        for (auto code : {FiservResponseCode::unknown, FiservResponseCode::approvedAuthorizationVIPApproval})
            QCOMPARE(userFacingDescription(code), failed);
        for (auto code : {ExpressResponseCode::unknown, ExpressResponseCode::approvedExceptCashback,
                          ExpressResponseCode::duplicateApproved})
            QCOMPARE(userFacingDescription(code), failed);
    }

    // Equality includes the optional message: no message and an empty message differ.
    void responseCodeEquality() {
        const auto declined = ProcessorResponseCode::fiserv(FiservResponseCode::declined);
        QVERIFY(declined != ProcessorResponseCode::fiserv(FiservResponseCode::declined, QString()));
        QVERIFY(declined == ProcessorResponseCode::fiserv(FiservResponseCode::declined));
        // Codes from different processors differ even when both mean approved.
        QVERIFY(ProcessorResponseCode::fiserv(FiservResponseCode::approved) !=
                ProcessorResponseCode::express(ExpressResponseCode::approved));
        const auto withMessage = ProcessorResponseCode::express(ExpressResponseCode::decline, QStringLiteral("No"));
        // The Express decline has raw value 20; its description wraps the case name and the
        // optional message.
        QCOMPARE(withMessage.rawValue(), 20);
        QCOMPARE(withMessage.message(), std::optional<QString>(QStringLiteral("No")));
        QCOMPARE(withMessage.description(), QStringLiteral("express(Declined, Optional(\"No\"))"));
    }

    // Underlying errors compare by their text: a and b differ in domain, code and reason yet are
    // equal, while a changed text is not.
    void processorErrorEquality() {
        const UnderlyingError a{QStringLiteral("A"), 1, QStringLiteral("same text"), std::nullopt};
        const UnderlyingError b{QStringLiteral("B"), 9, QStringLiteral("same text"), QStringLiteral("why")};
        QVERIFY(ProcessorError::underlying(a) == ProcessorError::underlying(b));
        QVERIFY(ProcessorError::underlying(a) !=
                ProcessorError::underlying({QStringLiteral("A"), 1, QStringLiteral("other"), std::nullopt}));
        QVERIFY(ProcessorError::missingValue() == ProcessorError::missingValue());
        QVERIFY(ProcessorError::missingValue() != ProcessorError::invalidCompletion());
        const auto code = ProcessorResponseCode::fiserv(FiservResponseCode::declined, QStringLiteral("x"));
        // Declined errors compare by their whole code, message included.
        QVERIFY(ProcessorError::transactionDeclined(code) == ProcessorError::transactionDeclined(code));
        QVERIFY(ProcessorError::transactionDeclined(code) !=
                ProcessorError::transactionDeclined(ProcessorResponseCode::fiserv(FiservResponseCode::declined)));
    }

    // Only an underlying error in the contactless read domain with the readCancelled code counts
    // as cancelled.
    void recognisesACancelledRead() {
        const UnderlyingError cancelled{QString::fromLatin1(contactlessReadErrorDomain),
                                        static_cast<int>(ContactlessReadError::readCancelled),
                                        QStringLiteral("cancelled"), std::nullopt};
        const UnderlyingError timedOut{QString::fromLatin1(contactlessReadErrorDomain),
                                       static_cast<int>(ContactlessReadError::readTimedOut),
                                       QStringLiteral("timed out"), std::nullopt};
        QVERIFY(ProcessorError::underlying(cancelled).isReadCancelled());
        // A timed-out read in the same domain does not count, and neither does a non-underlying
        // error.
        QVERIFY(!ProcessorError::underlying(timedOut).isReadCancelled());
        QVERIFY(!ProcessorError::missingValue().isReadCancelled());
    }
};

QTEST_GUILESS_MAIN(OutcomeTest)
#include "OutcomeTest.moc"
