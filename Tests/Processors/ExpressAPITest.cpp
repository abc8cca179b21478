/*
 * Exercises the Express sale client against a local TestServer, plus its static request builder
 * and its response parser called directly. Before each test, init starts a fresh server whose POST
 * / route returns whatever reply_ currently holds (an approval by default), and points the
 * express_service_url setting at that server; cleanup removes the override. sell() builds an
 * ExpressAPI in the given mode and blocks on one sale of 12.5 with ticket "T-1" and reference
 * "R-1". Tests therefore assign reply_ before calling sell() and then inspect the result, the
 * server's recorded requests and the Log entries added since a saved count. requestBody and
 * ExpressTransactionParser::parse are also tested with no network at all.
 */
#include <QtTest>

#include <QXmlStreamReader>

#include <Quillmark/Mode.h>

#include "API/APIError.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Processors/Express/ExpressAPI.h"
#include "Processors/Express/ExpressTransactionParser.h"
#include "Harness/HostileText.h"
#include "Harness/TestServer.h"

#include "Harness/AwaitTask.h"
#include "ExpressDecline.h"

using namespace QM;
using namespace QM::Processors;
using QM::Test::awaitTask;
using QM::Test::TestServer;

namespace {

// A full approval in a default namespace whose Card element carries its own BIN and TransactionID,
// with a second BIN outside Card. A parser that ignored nesting would report "inside-card" as the
// transaction id or "outside-card" as the BIN, so approvalIsReadAndTrimmed expecting 2005831886
// and 411111 proves that nesting is respected.
const QByteArray approval = R"(<CreditCardSaleResponse xmlns="https://transaction.express-gateway.example">
    <Response>
        <ExpressResponseCode>0</ExpressResponseCode>
        <ExpressResponseMessage>Approved</ExpressResponseMessage>
        <ExpressTransactionDate>20261212</ExpressTransactionDate>
        <ExpressTransactionTime>183000</ExpressTransactionTime>
        <Card>
            <CardLogo>Visa</CardLogo>
            <CardNumberMasked>xxxx-xxxx-xxxx-1111</CardNumberMasked>
            <BIN>411111</BIN>
            <TransactionID>inside-card</TransactionID>
        </Card>
        <BIN>outside-card</BIN>
        <Transaction>
            <TransactionID>2005831886</TransactionID>
            <ApprovalNumber>000027</ApprovalNumber>
            <ReferenceNumber>R-1</ReferenceNumber>
            <ProcessorName>NULL_PROCESSOR_TEST</ProcessorName>
            <ApprovedAmount>12.50</ApprovedAmount>
        </Transaction>
    </Response>
</CreditCardSaleResponse>)";

// Builds a minimal answer with no namespace. A null code or transactionID leaves out that element
// entirely, while a non-null value, even "  ", is written, which separates the "no transaction id"
// row from the "empty transaction id" row. The arguments are pasted in unescaped, so callers pass
// text that is already XML-encoded.
QByteArray answer(const QByteArray& code, const QByteArray& message, const QByteArray& transactionID) {
    QByteArray body = "<CreditCardSaleResponse><Response>";
    if (!code.isNull()) body += "<ExpressResponseCode>" + code + "</ExpressResponseCode>";
    body += "<ExpressResponseMessage>" + message + "</ExpressResponseMessage><Transaction>";
    if (!transactionID.isNull()) body += "<TransactionID>" + transactionID + "</TransactionID>";
    return body + "</Transaction></Response></CreditCardSaleResponse>";
}

// The token holds all five XML special characters, and the application name holds a closing tag
// followed by a new element. A body built by plain concatenation would therefore fail to parse or
// gain a CreditCardSale/Injected element, which requestIsEscapedXml checks never happens.
WorldPayCredentials credentials() {
    WorldPayCredentials c;
    c.accountId = QStringLiteral("1000001");
    c.accountToken = QStringLiteral("TOKEN<&>\"'");
    c.acceptorId = QStringLiteral("300000001");
    c.applicationId = QStringLiteral("1001");
    c.applicationName = QStringLiteral("Host </ApplicationName><Injected>1</Injected>");
    c.applicationVersion = QStringLiteral("1.0");
    return c;
}

// Element paths ("CreditCardSale/Credentials/AccountID") to their text.
QList<std::pair<QString, QString>> elements(const QByteArray& xml) {
    // Holds one (path, text) pair per non-whitespace text node, in document order, so repeated
    // paths keep every occurrence.
    QList<std::pair<QString, QString>> result;
    QXmlStreamReader reader(xml);
    // A stack of local element names, pushed on each start tag and popped on each end tag;
    // reader.name() drops any namespace, so the xmlns on the root never appears in a path.
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            result << std::pair{path.join(QLatin1Char('/')), reader.text().toString()};
        }
    }
    // On any parse error the whole list becomes a single ("error", message) pair, so valueAt(list,
    // "error") is null exactly when the XML was well formed.
    return reader.hasError() ? QList<std::pair<QString, QString>>{{QStringLiteral("error"), reader.errorString()}}
                             : result;
}

// Returns the first value stored under path, or a null QString when the path is absent, so
// comparing with QString() also passes for a missing element.
QString valueAt(const QList<std::pair<QString, QString>>& list, const QString& path) {
    for (const auto& [key, value] : list)
        if (key == path) return value;
    return {};
}

// Wraps a status and body as a text/xml reply, the content type the Express answers use throughout
// these tests.
TestServer::Reply xmlReply(int status, const QByteArray& body) {
    TestServer::Reply reply(status, body);
    reply.contentType = "text/xml";
    return reply;
}

} // namespace

class ExpressAPITest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server_;
    // The server's route lambda reads this member on every request through the captured this, so
    // assigning it before sell() changes the next answer only.
    TestServer::Reply reply_;

    // Amount 12.5, ticket "T-1" and reference "R-1" are fixed here, and answersThatAreNoSale looks
    // for exactly these values, as "amount 12.50, ticket "T-1", reference "R-1"", in the error log
    // line.
    Result<ExpressTransaction, APIError>
    sell(const Mode& mode = Mode::prerelease(Mode::PrereleaseEnvironment::staging)) {
        ExpressAPI api(mode);
        return awaitTask(api.performTransaction(*Decimal::fromString(u"12.5"), credentials(), QStringLiteral("T-1"),
                                                QStringLiteral("R-1")));
    }

private slots:
    void init() {
        // A new server per test keeps requests() limited to the current test, which the count
        // checks of 1 and of empty depend on.
        server_ = std::make_unique<TestServer>();
        reply_ = xmlReply(200, approval);
        server_->route(QStringLiteral("POST"), QStringLiteral("/"),
                       [this](const TestServer::Request&) { return reply_; });
        Setting::setOverride(QStringLiteral("express_service_url"), server_->url(QStringLiteral("/")).toString());
    }

    // Clears the service URL override so the next test's init, or any later code, does not reach a
    // server that is about to be destroyed.
    void cleanup() { Setting::setOverride(QStringLiteral("express_service_url"), std::nullopt); }

    void requestIsEscapedXml() {
        const auto result = sell();
        QVERIFY(result.isSuccess());
        const auto requests = server_->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].header(QStringLiteral("content-type")), QStringLiteral("text/xml"));
        // The body must begin directly with the root element, with no XML declaration before it.
        QVERIFY(!requests[0].body.startsWith("<?xml"));

        // The sent body is parsed back rather than compared as text, so this test covers escaping
        // and values while requestBodyKeepsTheServiceLayout covers the exact layout.
        const auto sent = elements(requests[0].body);
        QCOMPARE(valueAt(sent, QStringLiteral("error")), QString());
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Credentials/AccountToken")), credentials().accountToken);
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Application/ApplicationName")),
                 credentials().applicationName);
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Transaction/TransactionAmount")),
                 QStringLiteral("12.50"));
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Transaction/TicketNumber")), QStringLiteral("T-1"));
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Transaction/ReferenceNumber")), QStringLiteral("R-1"));
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Terminal/TerminalID")), QStringLiteral("0001"));
        // Only the length is checked here; the full card number appears in
        // requestBodyKeepsTheServiceLayout.
        QCOMPARE(valueAt(sent, QStringLiteral("CreditCardSale/Card/CardNumber")).size(), 16);
        QVERIFY(valueAt(sent, QStringLiteral("CreditCardSale/Injected")).isEmpty());

        QStringList order;
        // Takes the second path segment of each text node (the child of CreditCardSale), and
        // removeDuplicates keeps first occurrences, which leaves the top-level sections in body
        // order. ExtendedParameters has no text, so it never appears in this list.
        for (const auto& [path, value] : sent) order << path.section(QLatin1Char('/'), 1, 1);
        order.removeDuplicates();
        QCOMPARE(order, (QStringList{"Credentials", "Application", "Card", "Transaction", "Terminal"}));
    }

    // Amounts go through Decimal, so half a cent rounds away from zero exactly: "1.005" becomes
    // "1.01", "0.994" becomes "0.99", and "7" gains two zero decimals to become "7.00".
    void amountsAreRoundedExactly_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent");
        QTest::newRow("one decimal") << "12.5"
                                     << "12.50";
        QTest::newRow("whole") << "7"
                               << "7.00";
        QTest::newRow("half a cent up") << "1.005"
                                        << "1.01";
        QTest::newRow("below half") << "0.994"
                                    << "0.99";
    }

    void amountsAreRoundedExactly() {
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        // Calls the static builder directly with an empty ticket and reference, so no request is
        // sent and no server is needed.
        const QByteArray body = ExpressAPI::requestBody(*Decimal::fromString(amount), credentials(), {}, {});
        QCOMPARE(valueAt(elements(body), QStringLiteral("CreditCardSale/Transaction/TransactionAmount")), sent);
    }

    void approvalIsReadAndTrimmed() {
        const auto result = sell();
        QVERIFY(result.isSuccess());
        // Every field is compared with surrounding text removed, and transactionID comes from
        // Transaction while bin comes from Card, never from the decoy elements in the approval.
        const ExpressTransaction& t = result.value();
        QCOMPARE(t.transactionID, QStringLiteral("2005831886"));
        QCOMPARE(t.expressResponseMessage, QStringLiteral("Approved"));
        QCOMPARE(t.approvedAmount, QStringLiteral("12.50"));
        QCOMPARE(t.card.cardLogo, QStringLiteral("Visa"));
        QCOMPARE(t.card.bin, QStringLiteral("411111"));
        QCOMPARE(t.card.cardNumberMasked, QStringLiteral("xxxx-xxxx-xxxx-1111"));
    }

    // The answer's transaction id and response code reach the log quoted, escaped and cut,
    // whatever character references they hold.
    void answerTextsCannotForgeLogLines_data() {
        QTest::addColumn<QString>("value");
        // One row per named entry from hostileTexts.
        for (const auto& hostile : Test::hostileTexts()) QTest::newRow(hostile.name) << hostile.value;
    }
    void answerTextsCannotForgeLogLines() {
        QFETCH(QString, value);
        QByteArray text;
        // Encodes every character other than an ASCII letter or digit as a decimal character
        // reference, so "a<" becomes "a&#60;". The parser turns the references back into the
        // original characters, whatever they are.
        for (const QChar c : value)
            text += c.isLetterOrNumber() && c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                                               : "&#" + QByteArray::number(c.unicode()) + ';';
        // Saves the log size so only entries added by the two sales below are checked.
        const qsizetype before = Log::shared().entries().size();
        // First sale: the hostile value stands as the transaction id of an otherwise valid
        // approval.
        reply_ = xmlReply(200, answer("0", "Approved", text));
        const auto approved = sell();
        // Second sale: the hostile value stands as both response code and message, which must not
        // end in a successful sale.
        reply_ = xmlReply(200, answer(text, text, "77"));
        QVERIFY(!sell().isSuccess());
        const auto entries = Log::shared().entries().mid(before);
        // Only a value longer than a quarter of the parser's maximumBodySize may leave no log line
        // at all; any shorter value must produce at least one entry.
        QVERIFY(!entries.isEmpty() || value.size() > ExpressTransactionParser::maximumBodySize / 4);
        for (const auto& entry : entries)
            QVERIFY2(Test::hostileLineFault(entry.line, 500).isEmpty(), qPrintable(entry.line.left(300)));
        // When the approval went through, the stored id is the decoded value with its outer
        // whitespace removed.
        if (approved.isSuccess()) QCOMPARE(approved.value().transactionID, value.trimmed());
    }

    void answersThatAreNoSale_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<APIError>("expected");
        // Builds the expected unknown error, in which only the domain and the code are compared
        // later.
        const auto unknown = [](int code) {
            return APIError::unknown(UnderlyingError{QStringLiteral("ExpressAPI"), code, QString(), std::nullopt});
        };
        // Code 20 is a decline that carries its message, 999 maps to the unknown response code
        // with no message because the message text is empty, and 5 (partial approval) counts as a
        // decline rather than a sale.
        QTest::newRow("decline") << 200 << answer("20", "Declined", "77")
                                 << Test::expressDeclined(ExpressResponseCode::decline, QStringLiteral("Declined"));
        QTest::newRow("unknown code") << 200 << answer("999", "", "77")
                                      << Test::expressDeclined(ExpressResponseCode::unknown, std::nullopt);
        QTest::newRow("partial approval")
            << 200 << answer("5", "Partial", "77")
            << Test::expressDeclined(ExpressResponseCode::partialApproval, QStringLiteral("Partial"));
        // Code 0 without a usable transaction id (absent, or only spaces) fails with missingValue,
        // as does a missing response code.
        QTest::newRow("no transaction id")
            << 200 << answer("0", "Approved", QByteArray()) << APIError::processor(ProcessorError::missingValue());
        QTest::newRow("empty transaction id")
            << 200 << answer("0", "Approved", "  ") << APIError::processor(ProcessorError::missingValue());
        QTest::newRow("no response code")
            << 200 << answer(QByteArray(), "Approved", "77") << APIError::processor(ProcessorError::missingValue());
        // Codes 2, 3 and 4 separate the failure types: a non-2xx status even with an approving
        // body, a body that is not the expected XML (HTML or empty), and a 2 MiB body over the
        // size limit.
        QTest::newRow("error status with an approval") << 500 << approval << unknown(2);
        QTest::newRow("html error page") << 200 << QByteArray("<html><body>Bad gateway<br></body></html>")
                                         << unknown(3);
        QTest::newRow("empty body") << 200 << QByteArray() << unknown(3);
        QTest::newRow("oversized answer") << 200 << "<R>" + QByteArray(2 * 1024 * 1024, ' ') + "</R>" << unknown(4);
    }

    void answersThatAreNoSale() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(APIError, expected);
        reply_ = xmlReply(status, body);
        const auto logged = Log::shared().entries().size();
        const auto result = sell();
        QVERIFY(!result.isSuccess());
        // Every answer that is neither a sale nor a decline leaves one error line that names the
        // sale by what its request carried.
        const bool declined = expected.processorError() && expected.processorError()->declinedResponseCode();
        QStringList named;
        for (const auto& entry : Log::shared().entries().mid(logged))
            if (entry.severity == Log::Severity::error &&
                entry.line.contains(QLatin1String(R"(amount 12.50, ticket "T-1", reference "R-1")")))
                named << entry.line;
        QCOMPARE(named.size(), declined ? 0 : 1);
        // For unknown errors only the domain and code are predictable, so the other
        // UnderlyingError fields are left out of the comparison.
        if (expected.kind() == APIError::Kind::unknown) {
            QCOMPARE(result.error().kind(), APIError::Kind::unknown);
            QCOMPARE(result.error().unknownError()->domain, expected.unknownError()->domain);
            QCOMPARE(result.error().unknownError()->code, expected.unknownError()->code);
        } else {
            QCOMPARE(result.error(), expected);
        }
    }

    // A dropped connection is one transport error, never a second sale; a
    // redirect is a non-2xx answer, never followed.
    void saleGoesOutOnceToItsOwnHost_data() {
        // Dropped connections report the QNetworkReply domain, while redirect statuses report the
        // ExpressAPI domain.
        QTest::addColumn<int>("fault"); // 0: drop the connection after reading; else a redirect status
        QTest::addColumn<QString>("domain");
        QTest::newRow("dropped") << 0 << QStringLiteral("QNetworkReply");
        for (int status : {301, 302, 307, 308}) QTest::addRow("%d", status) << status << QStringLiteral("ExpressAPI");
    }
    void saleGoesOutOnceToItsOwnHost() {
        QFETCH(int, fault);
        QFETCH(QString, domain);
        // A second server that approves any method and path, so a followed redirect would both
        // succeed and show up in its request log.
        TestServer elsewhere;
        elsewhere.route(QStringLiteral("*"), QStringLiteral("/*"),
                        [](const TestServer::Request&) { return xmlReply(200, approval); });
        // For the drop row, the status is 0 and the reply is dropped; every row carries a Location
        // header pointing at the other server.
        reply_ = xmlReply(fault, {});
        reply_.drop = fault == 0;
        reply_.headers = {{"Location", elsewhere.url(QStringLiteral("/")).toString().toUtf8()}};
        const auto result = sell();
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().kind(), APIError::Kind::unknown);
        QCOMPARE(result.error().unknownError()->domain, domain);
        // Exactly one request to the service shows that a dropped connection does not trigger a
        // retry.
        QCOMPARE(server_->requests().size(), 1);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // The service compares the body with its layout, character for character.
    void requestBodyKeepsTheServiceLayout() {
        // The namespace override shows that the root's xmlns comes from the express_namespace
        // setting.
        Setting::setOverride(QStringLiteral("express_namespace"), QStringLiteral("urn:sale"));
        WorldPayCredentials c = credentials();
        c.applicationName = QStringLiteral("A&B");
        const QByteArray body =
            ExpressAPI::requestBody(*Decimal::fromString(u"12.5"), c, QStringLiteral("T-1"), QStringLiteral("R<1>"));
        // The override is cleared before the comparison because a failing QCOMPARE returns early
        // and would otherwise leave it set for later tests.
        Setting::setOverride(QStringLiteral("express_namespace"), std::nullopt);
        // The exact text to match: eight-space indentation before the root, empty elements written
        // as open and close pairs, and &, <, >, " and ' all escaped.
        const QByteArray expected = R"(        <CreditCardSale xmlns="urn:sale">
            <Credentials>
                <AccountID>1000001</AccountID>
                <AccountToken>TOKEN&lt;&amp;&gt;&quot;&apos;</AccountToken>
                <AcceptorID>300000001</AcceptorID>
            </Credentials>
            <Application>
                <ApplicationID>1001</ApplicationID>
                <ApplicationName>A&amp;B</ApplicationName>
                <ApplicationVersion>1.0</ApplicationVersion>
            </Application>
            <Card>
                <MagneprintData></MagneprintData>
                <EncryptedTrack2Data></EncryptedTrack2Data>
                <EncryptedTrack1Data></EncryptedTrack1Data>
                <EncryptedCardData></EncryptedCardData>
                <CardDataKeySerialNumber></CardDataKeySerialNumber>
                <EncryptedFormat></EncryptedFormat>
                <Track2Data></Track2Data>
                <Track1Data></Track1Data>
                <CardNumber>4111111111111111</CardNumber>
                <ExpirationMonth>12</ExpirationMonth>
                <ExpirationYear>30</ExpirationYear>
                <CVV>123</CVV>
            </Card>
            <Transaction>
                <TransactionAmount>12.50</TransactionAmount>
                <MarketCode>0</MarketCode>
                <ReferenceNumber>R&lt;1&gt;</ReferenceNumber>
                <TicketNumber>T-1</TicketNumber>
                <PartialApprovedFlag>1</PartialApprovedFlag>
                <DuplicateCheckDisableFlag>1</DuplicateCheckDisableFlag>
                <PaymentType>0</PaymentType>
                <SubmissionType>0</SubmissionType>
                <NetworkTransactionID></NetworkTransactionID>
            </Transaction>
            <Terminal>
                <TerminalID>0001</TerminalID>
                <TerminalType>0</TerminalType>
                <TerminalCapabilityCode>0</TerminalCapabilityCode>
                <TerminalEnvironmentCode>0</TerminalEnvironmentCode>
                <CardPresentCode>0</CardPresentCode>
                <CVVPresenceCode>0</CVVPresenceCode>
                <CardInputCode>0</CardInputCode>
                <CardholderPresentCode>0</CardholderPresentCode>
                <MotoECICode>0</MotoECICode>
            </Terminal>
            <ExtendedParameters>
            </ExtendedParameters>
        </CreditCardSale>)";
        QCOMPARE(body, expected);
    }

    void releaseModeSendsNothing() {
        // In release mode the sale fails as unknown before any request is sent.
        const auto result = sell(Mode::release());
        QVERIFY(!result.isSuccess());
        QCOMPARE(result.error().kind(), APIError::Kind::unknown);
        QVERIFY(server_->requests().isEmpty());
    }

    // Each body must fail to parse. In the entity row, b expands to 6 × 10 = 60 characters and
    // three b give 180, which is small, so any DTD-declared entity is rejected and not only large
    // expansions.
    void hostileAnswersAreErrors_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unclosed element") << QByteArray("<R><TransactionID>1</TransactionID>");
        QTest::newRow("mismatched element") << QByteArray("<R><TransactionID>1</ID></R>");
        QTest::newRow("undeclared entity") << QByteArray("<R><TransactionID>&boom;</TransactionID></R>");
        QTest::newRow("entity expansion") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
            "<R><TransactionID>&b;&b;&b;</TransactionID></R>");
        QTest::newRow("external entity") << QByteArray(
            "<!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R><TransactionID>&x;</TransactionID></R>");
        QTest::newRow("huge text") << "<R><TransactionID>" + QByteArray(100'000, '7') + "</TransactionID></R>";
        QTest::newRow("two roots") << QByteArray("<R/><R/>");
        QTest::newRow("not xml") << QByteArray("{\"TransactionID\": 1}");
    }

    void hostileAnswersAreErrors() {
        QFETCH(QByteArray, body);
        QVERIFY(!ExpressTransactionParser::parse(body).isSuccess());
    }

    // The root is R with no Response wrapper, which shows that element names are matched wherever
    // they appear. BIN 1 sits inside Card and BIN 2 outside, so the card keeps "1", and
    // TransactionID "ok" outside Card wins over "card".
    void parserKeepsCardFieldsInsideCard() {
        const auto parsed = ExpressTransactionParser::parse("<R><Card><BIN>1</BIN><TransactionID>card</TransactionID></"
                                                            "Card><BIN>2</BIN><TransactionID>ok</TransactionID>"
                                                            "<ExpressResponseCode>0</ExpressResponseCode></R>");
        QVERIFY(parsed.isSuccess());
        QCOMPARE(parsed.value().card.bin, QStringLiteral("1"));
        QCOMPARE(parsed.value().transactionID, QStringLiteral("ok"));
        QCOMPARE(parsed.value().expressResponseCode, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(ExpressAPITest)
#include "ExpressAPITest.moc"
