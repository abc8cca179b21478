/*
 * Holds the local processor server and helpers that ServicesTest uses: an HMAC-SHA256 built from
 * plain SHA-256, a checker that says why a signed request fails, and the client config that
 * matches the server's keys. While a TestProcessor lives, it points the sandbox URL setting at its
 * TestServer, so a Sandbox config from testProcessorConfig talks to it. Each post to the token or
 * charge path first goes through signatureProblem with the shared key and secret. A failing post
 * gets a 401 and is counted; a passing one goes to the swappable tokenReply or chargeReply.
 */
#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

#include <qcoro/qcorotask.h>

#include "Core/Setting.h"
#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Harness/TestServer.h"

#include "Harness/AwaitTask.h"

using namespace QM::Processors;

namespace QM::Test {

// HMAC-SHA256 written out from SHA-256 alone, so that the request signing is
// checked by a second implementation rather than by the code under test.
inline QByteArray independentHmacSha256(QByteArray key, const QByteArray& message) {
    // 64 bytes is SHA-256's block size. A key longer than a block is first hashed down to 32
    // bytes, and then every key is padded with zeros to the full block.
    constexpr int block = 64;
    if (key.size() > block) key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key = key.leftJustified(block, '\0');
    QByteArray inner(block, '\0');
    QByteArray outer(block, '\0');
    // 0x36 and 0x5c are the HMAC inner and outer pad bytes, XORed into the padded key.
    for (int i = 0; i < block; ++i) {
        inner[i] = static_cast<char>(key[i] ^ 0x36);
        outer[i] = static_cast<char>(key[i] ^ 0x5c);
    }
    // The inner hash covers key^0x36 followed by the message, and the outer hash covers key^0x5c
    // followed by the inner hash; the raw 32-byte result is returned, not base64.
    const QByteArray innerHash = QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256);
    return QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha256);
}

// Why a request's signature does not hold, or empty when it does.
inline QString signatureProblem(const TestServer::Request& request, const QString& apiKey, const QString& secret) {
    // Eight digits whose first digit is not zero: 10000000 to 99999999.
    static const QRegularExpression eightDigits(QStringLiteral("^[1-9][0-9]{7}$"));
    const QString id = request.header(QStringLiteral("Client-Request-Id"));
    const QString timestamp = request.header(QStringLiteral("Timestamp"));
    // The checks run in a fixed order and the first one that fails is reported, so a request with
    // a wrong key never reaches the signature comparison.
    if (request.header(QStringLiteral("Api-Key")) != apiKey) return QStringLiteral("wrong Api-Key");
    if (request.header(QStringLiteral("Auth-Token-Type")) != QLatin1String("HMAC"))
        return QStringLiteral("wrong Auth-Token-Type");
    if (!eightDigits.match(id).hasMatch()) return QStringLiteral("bad Client-Request-Id ") + id;
    // The timestamp is in milliseconds since the epoch and must lie within 60 s of now in either
    // direction; one that does not parse reads as 0, so it is stale.
    if (qAbs(timestamp.toLongLong() - QDateTime::currentMSecsSinceEpoch()) > 60'000)
        return QStringLiteral("stale Timestamp");
    // The signed message is the api key, request id and timestamp as text, followed by the raw
    // body, with no separators.
    const QByteArray message = apiKey.toUtf8() + id.toUtf8() + timestamp.toUtf8() + request.body;
    const QByteArray expected = independentHmacSha256(secret.toUtf8(), message).toBase64();
    // The header holds only the base64 signature, compared byte for byte.
    if (request.header(QStringLiteral("Authorization")).toLatin1() != expected)
        return QStringLiteral("signature mismatch");
    return {};
}

// Plays the processor's Tap to Pay service: checks every signature, answers a
// token request and decides a charge by the card number inside the sealed payment data.
class TestProcessor {
public:
    // Shared by the server's check and by testProcessorConfig, so a config built there signs
    // requests the server accepts.
    static inline const QString apiKey = QStringLiteral("ttp-api-key-0001");
    static inline const QString secret = QStringLiteral("ttp-secret-key-never-sent");
    static inline const QString tokenPath = QStringLiteral("/ch/security/v1/ttpcredentials");
    static inline const QString chargePath = QStringLiteral("/ch/payments/v1/charges");

    // The constructor writes this server's URL into the sandbox URL setting.
    TestServer server;
    // Counts the posts refused for their signature; problems keeps each reason, in order.
    int signatureFailures = 0;
    QStringList problems;
    // The default token answer; tests replace it to try other statuses and bodies.
    std::function<TestServer::Reply(const TestServer::Request&)> tokenReply = [](const TestServer::Request&) {
        return TestServer::Reply::json(
            R"({"gatewayResponse":{"transactionType":"TOKEN"},"accessToken":"reader-token-1",)"
            R"("accessTokenTimeToLive":182000,"accessTokenType":"Bearer"})");
    };
    // The default charge answer, decided by card number.
    std::function<TestServer::Reply(const TestServer::Request&)> chargeReply = &TestProcessor::decideByCard;

    TestProcessor() {
        // Both paths share one handler: the signature check first, then the reply for that path.
        for (const auto& path : {tokenPath, chargePath}) {
            // The handler captures this, so the object must stay where it was built while the
            // server can still call it.
            server.route(QStringLiteral("POST"), path, [this, path](const TestServer::Request& request) {
                const QString problem = signatureProblem(request, apiKey, secret);
                if (!problem.isEmpty()) {
                    ++signatureFailures;
                    problems << problem;
                    // A refused post never reaches tokenReply or chargeReply.
                    return TestServer::Reply::json(R"({"error":"signature"})", 401);
                }
                return path == tokenPath ? tokenReply(request) : chargeReply(request);
            });
        }
        // Only one TestProcessor should be alive at a time, because each one sets this setting and
        // its destructor clears it to nullopt.
        Setting::setOverride(QStringLiteral("fiserv_ttp_sandbox_url"), server.url().toString());
    }
    ~TestProcessor() { Setting::setOverride(QStringLiteral("fiserv_ttp_sandbox_url"), std::nullopt); }

    // The card number of a charge, read from the payment data's tag 5A.
    static QString cardNumber(const TestServer::Request& request) {
        // If the source or paymentCardData key is missing, the result is empty bytes, so the loop
        // never runs and the result is empty.
        const auto body = QJsonDocument::fromJson(request.body).object();
        const QByteArray payment = QByteArray::fromBase64(body.value(QStringLiteral("source"))
                                                              .toObject()
                                                              .value(QStringLiteral("paymentCardData"))
                                                              .toString()
                                                              .toLatin1());
        // Reads the data as tag, length and value items. A first tag byte with all five low bits
        // set starts a two-byte tag; every length is a single byte.
        for (int i = 0; i + 1 < payment.size();) {
            const bool twoByteTag = (static_cast<unsigned char>(payment[i]) & 0x1F) == 0x1F;
            const QByteArray tag = payment.mid(i, twoByteTag ? 2 : 1);
            i += tag.size();
            const int length = static_cast<unsigned char>(payment[i++]);
            if (tag == QByteArray::fromHex("5a"))
                return QString::fromLatin1(payment.mid(i, length).toHex()).remove(QLatin1Char('f'));
            i += length;
        }
        // When there is no 5A item the result is empty, and decideByCard approves it.
        return {};
    }

    // Puts the approval status, response code and message into one fixed charge answer; the
    // transaction id, amount and card fields are the same in every reply.
    static QByteArray answer(const QString& status, const QString& code, const QString& message) {
        return QStringLiteral(
                   R"({"gatewayResponse":{"transactionState":"CAPTURED","transactionProcessingDetails":)"
                   R"({"transactionId":"84356531338","clientRequestId":"1"}},)"
                   R"("source":{"sourceType":"AppleTapToPay","emvData":"processor-echo","card":{"last4":"1111"}},)"
                   R"("paymentReceipt":{"approvedAmount":{"total":12.34,"currency":"USD"},)"
                   R"("processorResponseDetails":{"approvalStatus":"%1","responseCode":"%2","responseMessage":"%3"}}})")
            .arg(status, code, message)
            .toUtf8();
    }

    static TestServer::Reply decideByCard(const TestServer::Request& request) {
        // Only this one card number is declined, with code 07; every other number, and a missing
        // one, is approved.
        if (cardNumber(request) == QLatin1String("4000000000000002")) {
            return TestServer::Reply::json(
                answer(QStringLiteral("DECLINED"), QStringLiteral("07"), QStringLiteral("DO NOT HONOR")));
        }
        return TestServer::Reply::json(
            answer(QStringLiteral("APPROVED"), QStringLiteral("00"), QStringLiteral("APPROVAL")));
    }
};

// A merchant's processor configuration with the test keys; Sandbox goes to the test server.
inline FiservTTPConfig testProcessorConfig(FiservTTPEnvironment environment = FiservTTPEnvironment::Sandbox) {
    // The key and secret match the server's check; the merchant and terminal fields are fixed test
    // values.
    FiservTTPConfig c;
    c.secretKey = Secret(TestProcessor::secret);
    c.apiKey = TestProcessor::apiKey;
    c.environment = environment;
    c.currencyCode = QStringLiteral("USD");
    c.merchantId = QStringLiteral("100008000003683");
    c.merchantName = QStringLiteral("Corner Shop");
    c.merchantCategoryCode = QStringLiteral("5812");
    c.terminalId = QStringLiteral("10000001");
    c.terminalProfileId = QStringLiteral("profile-1");
    return c;
}

} // namespace QM::Test
