/*
 * Tests the tap-to-pay sale path from set-up to charge, using a local test processor server and a
 * contactless reader loaded with a chosen test card. Flow wires one processor object to that
 * reader and server and records what its analytics callbacks report; each slot then drives set-up,
 * preparation and sales and checks results, log lines and the requests the server received. The
 * data-driven slots pair a charge reply (status and body) with an expected outcome, written as a
 * short tagged string that the test function parses. Set-up has to succeed before prepareTapToPay,
 * and a sale needs both; some tests break that order on purpose.
 */
#include <QSignalSpy>
#include <QtTest>

#include "API/QuillmarkAPI.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Core/NotificationCenter.h"
#include "Platform/ContactlessReader/ContactlessReader.h"
#include "Processors/Device/DeviceStatus.h"
#include "Processors/Fiserv/Fiserv.h"
#include "Processors/Fiserv/FiservTTPCardReader.h"
#include "Processors/Fiserv/FiservTTPReader.h"
#include "TestProcessor.h"
#include "Harness/EventTimeout.h"

using namespace QM;
using namespace QM::Processors;
using namespace QM::Test;

namespace {

// Card number whose absence is checked in logs, emv data and request bodies; most checks search
// for its first 12 digits, so a partly masked number still fails them.
const QString pan = QStringLiteral("4111111111111111");

// Built from the test processor's own key and secret, so the signed requests it receives can be
// checked; chargesEndToEnd expects zero signature failures.
FiServCredentials credentials() {
    return {TestProcessor::apiKey, TestProcessor::secret, QStringLiteral("100008000003683"),
            QStringLiteral("10000001")};
}

// The currency, merchant name and category code here are what the release row of configuration
// expects to see unchanged in the config.
ProcessorTerminal terminal() {
    return {QStringLiteral("profile-1"), QStringLiteral("5812"), QStringLiteral("USD"), QStringLiteral("Corner Shop")};
}

// One Tap to Pay processor over the stand-in reader, talking to a local processor.
struct Flow {
    TestProcessor processor;
    // Shared with the reader factory below, so the processor reads through this same instance and
    // a test can set its card, failures and timeout and watch its events.
    std::shared_ptr<ContactlessReader> reader = std::make_shared<ContactlessReader>();
    DeviceStatus status{std::make_shared<CallObserver>(), false};
    // Staging prerelease mode; configuration shows that a prerelease mode selects the sandbox
    // environment.
    Fiserv fiserv{Mode::prerelease(Mode::PrereleaseEnvironment::staging)};
    // Filled by the analytics callbacks set in the constructor; tests compare these lists to check
    // which failures and declines are reported.
    QList<InternalErrorReport> internalErrors;
    QList<ProcessorResponseCode> declines;

    // The lambdas capture this, so a Flow must stay at one address while fiserv lives; each test
    // keeps it as a local. The approving card is only a default that tests replace before set-up.
    Flow() {
        reader->setTestCard(ContactlessTestCard::approve());
        fiserv.setReaderFactory([this] { return reader; });
        fiserv.setDeviceStatus(&status);
        fiserv.setAnalytics({[this](const InternalErrorReport& r) { internalErrors << r; },
                             [this](const ProcessorResponseCode& c) { declines << c; }});
    }

    // Set-up must succeed before preparation. The result of prepareTapToPay is not checked here,
    // so tests that need a ready reader check for readiness themselves.
    void setUpAndPrepare() {
        QVERIFY(wait(fiserv.setup(credentials(), terminal())).isSuccess());
        wait(fiserv.prepareTapToPay());
    }

    // Fixed amount 12.34 and ids T-1 and R-1, which chargesEndToEnd finds in the charge body. Each
    // call without a uuid gets a fresh one, so two sales never share an id.
    Result<ProcessorSale, APIError> sale(const QUuid& uuid = QUuid::createUuid()) {
        return wait(fiserv.performSale(Decimal::literal("12.34"), QStringLiteral("T-1"), QStringLiteral("R-1"), uuid));
    }

    // Counts every request the local server received on that path since the Flow was built.
    int requestsTo(const QString& path) const { return processor.server.requestsTo(path).size(); }
};

// The lines logged since `from` that name sale `uuid`.
QStringList linesNaming(qsizetype from, const QUuid& uuid) {
    // Matches the uuid as text without braces and in upper case, since that is the form searched
    // for in log lines. Only entries at index from or later are checked, which leaves out lines
    // logged before the sale.
    QStringList lines;
    for (const auto& entry : Log::shared().entries().mid(from))
        if (entry.line.contains(uuid.toString(QUuid::WithoutBraces).toUpper())) lines << entry.line;
    return lines;
}

// A sale whose outcome is unknown is named in one line, by its uuid and by the processor's id
// when the answer carried one; no other outcome is, and no line names the card.
void checkNamedWhenUnknown(qsizetype from, const QUuid& uuid, const Result<ProcessorSale, APIError>& result,
                           const QByteArray& body) {
    // Counts as unknown only when the sale failed and its error reports an unknown outcome;
    // successes and plain failures must not be named at all.
    const bool unknown = !result.isSuccess() && result.error().isOutcomeUnknown();
    const QStringList lines = linesNaming(from, uuid);
    QCOMPARE(lines.size(), unknown ? 1 : 0);
    // The processor's id is required only when the reply body carried transaction id 77, so rows
    // without that id, or with an empty body, check the uuid alone.
    if (unknown && body.contains(R"("transactionId":"77")"))
        QVERIFY2(lines[0].contains(QStringLiteral("processor transaction id \"77\"")), qPrintable(lines[0]));
    // Scans every line logged since from, not only the lines that name the sale.
    for (const auto& entry : Log::shared().entries().mid(from))
        QVERIFY2(!entry.line.contains(pan.left(12)), qPrintable(entry.line));
}

// Gives null for a success or for an error without a processor part, so callers can compare
// against nullptr instead of first checking the result.
const UnderlyingError* underlying(const Result<ProcessorSale, APIError>& result) {
    if (result.isSuccess() || !result.error().processorError()) return nullptr;
    return result.error().processorError()->underlyingError();
}

} // namespace

// Each slot builds its own Flow, so no state carries over between tests except the shared log, the
// notification center and setting overrides.
class ProcessorTest : public QObject {
    Q_OBJECT
private slots:
    void chargesEndToEnd() {
        Flow flow;
        QStringList events;
        QList<int> progress;
        // The reader object is the connection context, so the connection ends when the reader is
        // destroyed. A negative percent stands for an event with no progress, so only percents of
        // zero or more are recorded.
        QObject::connect(flow.reader.get(), &ContactlessReader::eventOccurred, flow.reader.get(),
                         [&](const QString& name, int percent) {
                             events << name;
                             if (percent >= 0) progress << percent;
                         });
        // Marks the reader disconnected before set-up, so the later check shows that preparation
        // itself clears the problem.
        flow.status.deviceDidDisconnect();
        QTRY_VERIFY_WITH_TIMEOUT(flow.status.problems().testFlag(DeviceStatus::DeviceProblem::readerDisconnected),
                                 Test::eventTimeoutMs);

        QVERIFY(wait(flow.fiserv.setup(credentials(), terminal())).isSuccess());
        QVERIFY(flow.fiserv.hasToken() && !flow.fiserv.isBusy() && flow.fiserv.notificationsInitialized());
        wait(flow.fiserv.prepareTapToPay());
        QVERIFY(flow.fiserv.accountLinked() && flow.fiserv.readyForPayments() && flow.fiserv.cardReaderActive());
        // Preparation must report exactly these five steps in order; an extra or repeated step
        // fails the comparison.
        QCOMPARE(progress, (QList<int>{0, 25, 50, 75, 100}));
        QTRY_VERIFY_WITH_TIMEOUT(!flow.status.problems().testFlag(DeviceStatus::DeviceProblem::readerDisconnected),
                                 Test::eventTimeoutMs);

        const QUuid uuid = QUuid::createUuid();
        const auto sale = flow.sale(uuid);
        QVERIFY(sale.isSuccess());
        QCOMPARE(sale.value().uuid, uuid);
        // The id the test processor gives by default to an approved charge.
        QCOMPARE(sale.value().transactionID, QStringLiteral("84356531338"));
        // The card data as this phone read it, not the processor's echo.
        QVERIFY(sale.value().emvData->startsWith(QStringLiteral("9f0206000000001234")));
        // Checked for the full number and for its first 12 digits, so a partly masked number is
        // caught as well.
        QVERIFY(!sale.value().emvData->contains(pan));
        QVERIFY(!sale.value().emvData->contains(pan.left(12)));

        // The sale's sync takes the chip data to the backend as it is, without the card number.
        Setting::setOverride(QStringLiteral("api_base_url"), flow.processor.server.url("/ttp/v3").toString());
        const QString syncPath = "/ttp/v3/transactions/" + uuid.toString(QUuid::WithoutBraces).toUpper();
        // Replies 500 so that only the request body matters here; the result of the sync is thrown
        // away.
        flow.processor.server.route("PUT", syncPath, [](const TestServer::Request&) {
            return TestServer::Reply::json(R"({"error":"not kept"})", 500);
        });
        // The login callback always yields a failure, so a login attempt during this sync cannot
        // succeed.
        const auto api =
            QuillmarkAPI::make(QStringLiteral("sub-key"), Mode::prerelease(Mode::PrereleaseEnvironment::staging),
                               ResponseProvider::live(), false, QStringLiteral("token"), [](LoginReason) {
                                   return []() -> QCoro::Task<Result<LoginCredential, QString>> {
                                       co_return Result<LoginCredential, QString>::failure(QStringLiteral("none"));
                                   }();
                               });
        (void)wait(api->request<Transaction>(
            Resource::syncTransaction({uuid, sale.value().transactionID, sale.value().emvData})));
        Setting::setOverride(QStringLiteral("api_base_url"), std::nullopt);
        const auto syncs = flow.processor.server.requestsTo(syncPath);
        QCOMPARE(syncs.size(), 1);
        const auto synced = QJsonDocument::fromJson(syncs.at(0).body).object();
        // QJsonObject lists keys in sorted order, so this compares the exact set of keys: an added
        // field such as the card number fails it.
        QCOMPARE(synced.keys(), (QStringList{"emvData", "transactionId", "uuid"}));
        QCOMPARE(synced.value("emvData").toString(), *sale.value().emvData);
        QVERIFY(!syncs.at(0).body.contains(pan.left(12).toLatin1()));
        QVERIFY(events.contains(QStringLiteral("readyForTap")) && events.contains(QStringLiteral("readCompleted")));
        QVERIFY(flow.declines.isEmpty());

        // A second sale with a fresh uuid, so two charges exist and the reader id can be compared
        // across them.
        QVERIFY(flow.sale().isSuccess());
        QCOMPARE(flow.processor.signatureFailures, 0);
        const auto charges = flow.processor.server.requestsTo(TestProcessor::chargePath);
        QCOMPARE(charges.size(), 2);
        const auto first = QJsonDocument::fromJson(charges.at(0).body).object();
        const auto second = QJsonDocument::fromJson(charges.at(1).body).object();
        QVERIFY(charges.at(0).body.contains("\"total\":12.34"));
        QCOMPARE(first.value("transactionDetails").toObject().value("merchantOrderId").toString(),
                 QStringLiteral("T-1"));
        // Both charges must name the same card reader id, since the same prepared reader took both
        // sales.
        QCOMPARE(first.value("source").toObject().value("cardReaderId"),
                 second.value("source").toObject().value("cardReaderId"));
        // The general card data travels as base64; it is decoded and turned to hex before
        // searching for the digits of the card number.
        const QByteArray sentGeneral =
            QByteArray::fromBase64(first.value("source").toObject().value("generalCardData").toString().toLatin1());
        QVERIFY(!sentGeneral.toHex().contains(pan.toLatin1()));

        // Nothing secret reached the log.
        const QString log = Log::shared().text();
        // Searches the whole log, including set-up and preparation, for the card number, the
        // secret and a token string.
        for (const QString& secret : {pan, TestProcessor::secret, QStringLiteral("reader-token-1")})
            QVERIFY(!log.contains(secret));
    }

    // Each row names a test card and the outcome word that readOutcomes branches on.
    void readOutcomes_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decline") << "decline"
                                 << "declined";
        QTest::newRow("payer cancels") << "cancel"
                                       << "cancelled";
        QTest::newRow("read failure") << "failure"
                                      << "unreadable";
        QTest::newRow("time-out") << "timeout"
                                  << "timed out";
    }
    void readOutcomes() {
        QFETCH(QString, card);
        QFETCH(QString, expected);
        Flow flow;
        // The name must match a known test card, since the result of named is dereferenced without
        // a check.
        flow.reader->setTestCard(*ContactlessTestCard::named(card));
        // A short read timeout keeps the time-out row quick and gives the other rows the same
        // limit.
        flow.reader->setReadTimeout(std::chrono::milliseconds(20));
        flow.setUpAndPrepare();
        const auto result = flow.sale();
        QVERIFY(!result.isSuccess());
        const ProcessorError* error = result.error().processorError();
        QVERIFY(error);
        // A decline returns early after checking its error, its single analytics report and its
        // descriptions; the other outcomes are not declines and must report none.
        if (expected == QLatin1String("declined")) {
            const auto code =
                ProcessorResponseCode::fiserv(FiservResponseCode::declinedDoNotHonor, QStringLiteral("DO NOT HONOR"));
            QCOMPARE(*error, ProcessorError::transactionDeclined(code));
            QCOMPARE(flow.declines, QList<ProcessorResponseCode>{code});
            QCOMPARE(code.userFacingDescription(),
                     QStringLiteral("The transaction failed. Please try an alternate card or digital wallet."));
            QCOMPARE(description(code.fiservCode()->code), QStringLiteral("Declined: Do Not Honor"));
            return;
        }
        QVERIFY(flow.declines.isEmpty());
        // Only the cancel row may count as a cancelled read; failure and time-out must not.
        QCOMPARE(error->isReadCancelled(), expected == QLatin1String("cancelled"));
        const UnderlyingError* cause = error->underlyingError();
        QVERIFY(cause);
        if (expected == QLatin1String("unreadable")) {
            QCOMPARE(cause->domain, QString::fromLatin1(fiservTTPCardReaderErrorDomain));
            QCOMPARE(cause->localizedDescription, FiservTTPCardReaderError::genericDescription());
            // A card that cannot be read must not lead to any charge request.
            QCOMPARE(flow.requestsTo(TestProcessor::chargePath), 0);
        } else if (expected == QLatin1String("timed out")) {
            QCOMPARE(cause->code, static_cast<int>(ContactlessReadError::readTimedOut));
        }
    }

    // Rows pair a charge reply (status and body) with a tagged expected outcome that chargeAnswers
    // parses.
    void chargeAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // "sale", "missingValue", "invalidCompletion" (a status the kit does not know), "declined:<raw>",
        // "underlying:<text>", "unknown:<text>" (the card may have been charged)
        QTest::addColumn<QString>("expected");
        // Gives the processor's transaction id 77 to most bodies, so that checkNamedWhenUnknown
        // can require it in the logged line.
        const QByteArray id = R"("gatewayResponse":{"transactionProcessingDetails":{"transactionId":"77"}})";
        // Wraps response details in the full reply; for example, inner "approvalStatus":"APPROVED"
        // becomes {gateway
        // id,"paymentReceipt":{"processorResponseDetails":{"approvalStatus":"APPROVED"}}}.
        const auto details = [&](const QByteArray& inner) {
            return "{" + id + R"(,"paymentReceipt":{"processorResponseDetails":{)" + inner + "}}}";
        };
        QTest::newRow("approved") << 200 << details(R"("approvalStatus":"APPROVED")") << "sale";
        QTest::newRow("no receipt") << 200 << "{" + id + "}"
                                    << "missingValue";
        QTest::newRow("no response details") << 200 << "{" + id + R"(,"paymentReceipt":{}})"
                                             << "missingValue";
        QTest::newRow("no approval status") << 200 << details(R"("responseCode":"00")") << "missingValue";
        // Lower case, mixed case, other words and an empty string are all expected as invalid
        // completions, so only the exact known status spellings are accepted.
        for (const char* status : {"approved", "Approved", "declined", "WAITING", "PROCESSING_FAILED", ""})
            QTest::addRow("unknown approval status \"%s\"", status)
                << 200 << details("\"approvalStatus\":\"" + QByteArray(status) + "\",\"responseCode\":\"05\"")
                << "invalidCompletion";
        // Response code "05" is expected as raw value 5 in the decline.
        QTest::newRow("referral") << 200
                                  << details(
                                         R"("approvalStatus":"DECLINED","responseCode":"05","responseMessage":"CALL")")
                                  << "declined:5";
        // An unrecognised response code "77" still counts as a decline, with raw value -1.
        QTest::newRow("unknown code") << 200 << details(R"("approvalStatus":"DECLINED","responseCode":"77")")
                                      << "declined:-1";
        QTest::newRow("no gateway response")
            << 200 << QByteArray(R"({"paymentReceipt":{"processorResponseDetails":{"approvalStatus":"APPROVED"}}})")
            << "missingValue";
        QTest::newRow("no transaction id")
            << 200
            << QByteArray(
                   R"({"gatewayResponse":{},"paymentReceipt":{"processorResponseDetails":{"approvalStatus":"APPROVED"}}})")
            << "missingValue";
        // A body that does not parse, or a field of the wrong type, is expected as an unknown
        // outcome described as Decode Response.
        QTest::newRow("not json") << 200 << QByteArray("{") << "unknown:Decode Response";
        QTest::newRow("wrong type") << 200 << details(R"("approvalStatus":true)") << "unknown:Decode Response";
        QTest::newRow("server error") << 500 << QByteArray("oops") << "unknown:Internal Error";
        // A 400 status is expected as a plain failure, while a 500 status leaves the outcome
        // unknown.
        QTest::newRow("bad request") << 400 << QByteArray("oops") << "underlying:Bad Request.";
        // Paid only on a success status: a refusal whose body still reads as a charge the processor
        // did not decline contradicts itself, and the card may have been charged.
        const QByteArray approved = details(R"("approvalStatus":"APPROVED")");
        // Each status with the description its failure is expected to carry.
        const QList<std::pair<int, const char*>> statuses{
            {301, "Unexpected Error"}, {302, "Unexpected Error"}, {400, "Bad Request."},
            {401, "Unauthorized"},     {404, "Not Found"},        {409, "Unexpected Error"},
            {422, "Unexpected Error"}, {499, "Unexpected Error"}, {503, "Service Unavailable"}};
        // Any success status counts, so 201 with an approved body is a sale just as 200 is.
        QTest::newRow("201 approved") << 201 << approved << "sale";
        for (const auto& [status, text] : statuses) {
            QTest::addRow("%d approved", status) << status << approved << QStringLiteral("unknown:") + text;
            QTest::addRow("%d status the kit does not know", status)
                << status << details(R"("approvalStatus":"WAITING")") << QStringLiteral("unknown:") + text;
            // A refusal that says declined, or says nothing of a charge, stays a plain failure.
            const QString refused = (status >= 500 ? QStringLiteral("unknown:") : QStringLiteral("underlying:")) + text;
            QTest::addRow("%d declined", status)
                << status << details(R"("approvalStatus":"DECLINED","responseCode":"05")") << refused;
            QTest::addRow("%d error body", status)
                << status << QByteArray(R"({"error":[{"type":"GATEWAY","message":"Duplicate"}]})") << refused;
        }
    }
    // Parses the tag in expected and checks the matching part of the error, after first checking
    // which log lines name the sale.
    void chargeAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        Flow flow;
        // Captures body and status by reference; this holds because the reply is only used during
        // this function's sale.
        flow.processor.chargeReply = [&](const TestServer::Request&) { return TestServer::Reply::json(body, status); };
        flow.setUpAndPrepare();
        // Log size before the sale, so only lines from the sale itself are checked.
        const auto logged = Log::shared().entries().size();
        const QUuid uuid = QUuid::createUuid();
        const auto result = flow.sale(uuid);
        checkNamedWhenUnknown(logged, uuid, result, body);
        if (expected == QLatin1String("sale")) {
            QCOMPARE(result.value().transactionID, QStringLiteral("77"));
            return;
        }
        const ProcessorError* error = result.error().processorError();
        QVERIFY(error);
        if (expected == QLatin1String("missingValue")) {
            QVERIFY(error->isMissingValue());
        } else if (expected == QLatin1String("invalidCompletion")) {
            QVERIFY(error->isInvalidCompletion());
            QVERIFY(result.error().isOutcomeUnknown());
            QVERIFY(flow.declines.isEmpty());
        } else if (expected.startsWith(QLatin1String("declined:"))) {
            QVERIFY(error->declinedResponseCode());
            // mid(9) drops the nine characters of "declined:", so "declined:-1" gives -1.
            QCOMPARE(error->declinedResponseCode()->rawValue(), expected.mid(9).toInt());
            QCOMPARE(flow.declines.size(), 1);
        } else {
            QVERIFY(error->underlyingError());
            // Takes the text after the first colon, so "unknown:Decode Response" gives "Decode
            // Response".
            QCOMPARE(error->underlyingError()->localizedDescription, expected.section(QLatin1Char(':'), 1));
            QCOMPARE(result.error().isOutcomeUnknown(), expected.startsWith(QLatin1String("unknown:")));
        }
    }

    // A charge that went out and got no answer, or a server error (a gateway that gave up may
    // have passed it on), may have taken the money: the sale's error says its outcome is unknown.
    // A charge refused as a bad request is a plain failure.
    void chargeWithoutAnswer_data() {
        // drop cuts the connection after the charge is sent, and truncateAt (negative for none)
        // cuts the reply short at that byte.
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("truncateAt");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        // The charge arrived but no reply came back, so the outcome is unknown.
        QTest::newRow("dropped after sending") << true << -1 << 200 << true;
        QTest::newRow("answer cut short") << false << 5 << 200 << true;
        for (const int status : {500, 502, 503, 504})
            QTest::addRow("server error %d", status) << false << -1 << status << true;
        for (const int status : {400, 401, 404, 422})
            QTest::addRow("refused %d", status) << false << -1 << status << false;
    }
    void chargeWithoutAnswer() {
        QFETCH(bool, drop);
        QFETCH(int, truncateAt);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        Flow flow;
        flow.processor.chargeReply = [&](const TestServer::Request& request) {
            // Starts from the reply the test processor would give for the card, then changes its
            // status and delivery.
            auto reply = TestProcessor::decideByCard(request);
            reply.status = status;
            // A refusal carries the processor's error, not a charge.
            if (status >= 400 && status <= 499) reply.body = R"({"error":[{"type":"GATEWAY","message":"refused"}]})";
            reply.drop = drop;
            reply.truncateAt = truncateAt;
            return reply;
        };
        flow.setUpAndPrepare();
        const auto logged = Log::shared().entries().size();
        const QUuid uuid = QUuid::createUuid();
        const auto result = flow.sale(uuid);
        QVERIFY(!result.isSuccess());
        // Exactly one charge request: an unclear outcome must not lead to a second attempt.
        QCOMPARE(flow.requestsTo(TestProcessor::chargePath), 1);
        QCOMPARE(result.error().isOutcomeUnknown(), unknown);
        // Empty body, so the check asks only for the uuid in the logged line and not for the
        // processor id.
        checkNamedWhenUnknown(logged, uuid, result, {});
    }

    // A decline with response code "05" and a message must become the referral code and keep the
    // message text.
    void referralKeepsTheProcessorsMessage() {
        Flow flow;
        flow.processor.chargeReply = [](const TestServer::Request&) {
            return TestServer::Reply::json(TestProcessor::answer("DECLINED", "05", "CALL ACQUIRER"));
        };
        flow.setUpAndPrepare();
        const auto result = flow.sale();
        const auto* code = result.error().processorError()->declinedResponseCode();
        QVERIFY2(code, "not a decline");
        QCOMPARE(code->description(), QStringLiteral("fiserv(Referral: Call Acquirer, Optional(\"CALL ACQUIRER\"))"));
        QCOMPARE(*code, ProcessorResponseCode::fiserv(FiservResponseCode::referralCallAcquirer,
                                                      QStringLiteral("CALL ACQUIRER")));
    }

    // A token request that fails on a later set-up must keep the token from the first set-up,
    // leave the object idle and report no internal error.
    void tokenFailureLeavesTheTokenAsItWas() {
        Flow flow;
        QVERIFY(wait(flow.fiserv.setup(credentials(), terminal())).isSuccess());
        flow.processor.tokenReply = [](const TestServer::Request&) { return TestServer::Reply::json("busy", 503); };
        const auto result = wait(flow.fiserv.setup(credentials(), terminal()));
        QVERIFY(!result.isSuccess());
        const UnderlyingError* cause = result.error().processorError()->underlyingError();
        QCOMPARE(cause->localizedDescription, QStringLiteral("Service Unavailable"));
        // The raw reply body is kept as the failure reason.
        QCOMPARE(cause->failureReason, std::optional<QString>(QStringLiteral("busy")));
        QVERIFY(flow.fiserv.hasToken());
        QVERIFY(!flow.fiserv.isBusy());
        QVERIFY(flow.internalErrors.isEmpty());
    }

    // Linking and session start both fail; each failure must be logged once at error severity and
    // reported once, and neither may fail the set-up.
    void linkAndSessionFailuresAreOnlyReported() {
        Flow flow;
        flow.reader->setLinkFailure(ContactlessReaderError::networkError);
        flow.reader->setPrepareFailure(ContactlessReaderError::serviceConnectionError);
        flow.reader->setAccountLinked(true);
        QVERIFY(wait(flow.fiserv.setup(credentials(), terminal())).isSuccess());
        const auto before = Log::shared().entries().size();
        wait(flow.fiserv.prepareTapToPay());
        const auto entries = Log::shared().entries().mid(before);
        // Exactly two new lines, one for the link failure and one for the session failure, in that
        // order.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).line,
                 QStringLiteral("*** Fiserv account linking failed: ContactlessReaderError.networkError"));
        QCOMPARE(entries.at(1).line,
                 QStringLiteral("*** Fiserv session init failed: ContactlessReaderError.serviceConnectionError"));
        QCOMPARE(entries.at(0).severity, Log::Severity::error);
        QCOMPARE(flow.internalErrors.size(), 2);
        QCOMPARE(flow.internalErrors.at(0).file, QStringLiteral("Sources/Processors/Fiserv"));
        QCOMPARE(flow.internalErrors.at(0).line, 68);
        QCOMPARE(flow.internalErrors.at(1).line, 86);
        // Both failures leave the object unlinked, not ready and idle.
        QVERIFY(!flow.fiserv.accountLinked() && !flow.fiserv.readyForPayments() && !flow.fiserv.isBusy());

        // A read without a prepared session fails in the card reader, as an underlying error.
        const auto sale = flow.sale();
        QCOMPARE(underlying(sale)->localizedDescription, FiservTTPCardReaderError::genericDescription());
    }

    void alreadyLinkedAccountCountsAsLinked() {
        Flow flow;
        flow.reader->setAccountLinked(true);
        flow.setUpAndPrepare();
        QVERIFY(flow.fiserv.accountLinked() && flow.fiserv.readyForPayments());
        QVERIFY(flow.internalErrors.isEmpty());
    }

    // Each return to the foreground prepares again with the same token, and the
    // reader keeps one event listener however often that happens.
    void foregroundPreparesAgainWithoutANewToken() {
        // Background first, so the reader is marked disconnected before the foreground
        // notifications arrive.
        Flow flow;
        flow.setUpAndPrepare();
        auto& center = NotificationCenter::defaultCenter();
        center.post(Fiserv::didEnterBackgroundNotification);
        QTRY_VERIFY_WITH_TIMEOUT(flow.status.problems().testFlag(DeviceStatus::DeviceProblem::readerDisconnected),
                                 Test::eventTimeoutMs);

        // Session generation before the foreground posts; each post must prepare once more, so two
        // posts give two more.
        const int generation = flow.reader->sessionGeneration();
        center.post(Fiserv::willEnterForegroundNotification);
        center.post(Fiserv::willEnterForegroundNotification);
        QTRY_COMPARE_WITH_TIMEOUT(flow.reader->sessionGeneration(), generation + 2, Test::eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!flow.status.problems().testFlag(DeviceStatus::DeviceProblem::readerDisconnected),
                                 Test::eventTimeoutMs);
        // Both preparations reuse the token from set-up: only one token request is made in the
        // whole test.
        QCOMPARE(flow.requestsTo(TestProcessor::tokenPath), 1);
        QCOMPARE(flow.reader->eventListenerCount(), 1);
        QVERIFY(Log::shared().text().contains(
            QStringLiteral("Fiserv refreshing token via UIApplicationWillEnterForegroundNotification")));

        // After the reader says it is not ready, the card reader is inactive and a sale fails.
        flow.reader->reportNotReady();
        QVERIFY(!flow.fiserv.cardReaderActive());
        QVERIFY(flow.sale().isSuccess() == false);

        // Once the observers are removed, a foreground post must not prepare again.
        flow.fiserv.removeNotificationObservers();
        QVERIFY(!flow.fiserv.notificationsInitialized());
        const int afterClose = flow.reader->sessionGeneration();
        center.post(Fiserv::willEnterForegroundNotification);
        // Gives a queued notification time to be handled before checking that no new session
        // began.
        QTest::qWait(20);
        QCOMPARE(flow.reader->sessionGeneration(), afterClose);
    }

    // A new set-up replaces the card reader; the old one's readiness no longer counts.
    void secondSetupReplacesTheCardReader() {
        Flow flow;
        flow.setUpAndPrepare();
        const auto first = flow.fiserv.cardReader();
        // The card reader from the first set-up has one subscriber, taken by the processor.
        QCOMPARE(first->sessionReadySubject().subscriberCount(), std::size_t(1));
        QVERIFY(wait(flow.fiserv.setup(credentials(), terminal())).isSuccess());
        QVERIFY(flow.fiserv.cardReader() != first);
        // The second set-up drops its subscription to the old reader and takes one on the new
        // reader, after a second token request.
        QCOMPARE(first->sessionReadySubject().subscriberCount(), std::size_t(0));
        QCOMPARE(flow.fiserv.cardReader()->sessionReadySubject().subscriberCount(), std::size_t(1));
        QCOMPARE(flow.requestsTo(TestProcessor::tokenPath), 2);
        // A not-ready signal from the old reader must not change whether the current reader counts
        // as active.
        first->sessionReadySubject().send(false);
        QVERIFY(flow.fiserv.cardReaderActive());
    }

    // Rows give the mode, the terminal, the expected environment and the values expected in the
    // config.
    void configuration_data() {
        QTest::addColumn<bool>("release");
        QTest::addColumn<ProcessorTerminal>("terminal");
        QTest::addColumn<int>("environment");
        QTest::addColumn<QStringList>("values"); // currency, merchant name, category code
        QTest::newRow("release, full terminal")
            << true << terminal() << int(FiservTTPEnvironment::Production) << QStringList{"USD", "Corner Shop", "5812"};
        // A terminal without these values gets defaults for merchant name and category code.
        QTest::newRow("staging, bare terminal")
            << false << ProcessorTerminal{"p", {}, {}, {}} << int(FiservTTPEnvironment::Sandbox)
            << QStringList{"USD", "Quillmark", "7299"};
        // An empty merchant name is kept as given, while the missing category code still gets its
        // default.
        QTest::newRow("empty name stays empty")
            << false << ProcessorTerminal{"p", {}, QStringLiteral("CAD"), QString("")}
            << int(FiservTTPEnvironment::Sandbox) << QStringList{"CAD", "", "7299"};
    }
    void configuration() {
        QFETCH(bool, release);
        QFETCH(ProcessorTerminal, terminal);
        QFETCH(int, environment);
        QFETCH(QStringList, values);
        // Release mode maps to the production environment, and a prerelease mode maps to sandbox.
        const Mode mode = release ? Mode::release() : Mode::prerelease(Mode::PrereleaseEnvironment::development);
        const auto config = Fiserv::makeConfig(mode, credentials(), terminal);
        QCOMPARE(int(config.environment), environment);
        QCOMPARE((QStringList{config.currencyCode, config.merchantName, config.merchantCategoryCode}), values);
        QCOMPARE(config.secretKey.reveal(), TestProcessor::secret);
        // The merchant id field of the config is left unset.
        QVERIFY(!config.appleTtpMerchantId);
        QCOMPARE(config.terminalProfileId, terminal.profileId);
    }

    // The wrapper rejects a read before any session; it keeps an existing session when a later
    // preparation fails, so a read still succeeds.
    void readerWrapperKeepsItsSessionThroughAFailedPreparation() {
        auto platform = std::make_shared<ContactlessReader>();
        auto reader = std::make_shared<FiservTTPReader>(FiservTTPConfig{}, platform);
        const auto early = wait(reader->readCard(Decimal(5), QStringLiteral("USD")));
        // readCard's result holds another result, whose error carries the title.
        QCOMPARE(early.value().error().title, QStringLiteral("Invalid Session"));

        QVERIFY(wait(reader->linkAccount(QStringLiteral("token"))).isSuccess());
        // Linking a second time succeeds as well.
        QVERIFY(wait(reader->linkAccount(QStringLiteral("token"))).isSuccess());
        QVERIFY(wait(reader->initializeSession(QStringLiteral("token"), {})).isSuccess());
        platform->setPrepareFailure(ContactlessReaderError::prepareFailed);
        const auto failed = wait(reader->initializeSession(QStringLiteral("token"), {}));
        QCOMPARE(std::get<ContactlessReaderError>(failed.error()), ContactlessReaderError::prepareFailed);
        QVERIFY(reader->hasSession());
        QVERIFY(wait(reader->readCard(Decimal(5), QStringLiteral("USD"))).value().isSuccess());
    }

    void cardReaderNeedsAToken() {
        // A card reader built from an empty config has no token, so linking and preparing both
        // fail and the account stays unlinked.
        auto card = std::make_shared<FiservTTPCardReader>(FiservTTPConfig{}, std::make_shared<ContactlessReader>());
        const auto link = wait(card->linkAccount());
        const auto prepare = wait(card->prepareSession());
        QCOMPARE(std::get<FiservTTPCardReaderError>(link.error()).localizedDescription,
                 QStringLiteral("Unable to link this account, a token is required."));
        QCOMPARE(std::get<FiservTTPCardReaderError>(prepare.error()).title, QStringLiteral("Missing Token"));
        QVERIFY(!card->reader()->paymentCardReader()->isAccountLinked());
    }

    // A sale without set-up fails with an underlying error, before any request reaches the server,
    // not even a token request.
    void saleBeforeSetupFailsCleanly() {
        Flow flow;
        wait(flow.fiserv.prepareTapToPay());
        QVERIFY(underlying(flow.sale()) != nullptr);
        QVERIFY(flow.processor.server.requests().isEmpty());
    }
};

// A GUI-less main runs the tests without a display; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(ProcessorTest)
#include "ProcessorTest.moc"
