/*
 * Tests the JSON that a tap-to-pay processor client builds and reads, and the backend sale
 * decoding, all without a network. FiservTTPServices builds token and charge request bodies from a
 * fixed config and strips tagged card data carried as Base64. Json::decode reads token and charge
 * answers, and decodeResponse<Transaction> reads backend sale answers. transactionBody and
 * chargeBody splice one extra member and trailing bytes into otherwise valid answers, so a single
 * table drives both decoders. The tests cover strict JSON syntax, exact decimal amounts, required
 * JSON types and a leading byte order mark.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "API/Models/Transaction.h"
#include "API/Pipeline/ResponseDecoding.h"
#include "Core/Json.h"
#include "Processors/Fiserv/FiservTTPChargeResponse.h"
#include "Processors/Fiserv/FiservTTPServices.h"
#include "Processors/Fiserv/FiservTTPTokenResponse.h"

using namespace QM;
using namespace QM::Processors;

namespace {

// The secret key must never appear in the token request body. Without an appleTtpMerchantId this
// config yields a five-member token body.
FiservTTPConfig config() {
    FiservTTPConfig c;
    c.secretKey = Secret(QStringLiteral("s3cret"));
    c.apiKey = QStringLiteral("key");
    c.currencyCode = QStringLiteral("USD");
    c.merchantId = QStringLiteral("100008000003683");
    c.merchantName = QStringLiteral("Corner Shop");
    c.merchantCategoryCode = QStringLiteral("5812");
    c.terminalId = QStringLiteral("10000001");
    c.terminalProfileId = QStringLiteral("3c00e000-a00e-2043-6d63-936859000002");
    return c;
}

// A backend answer carrying one sale, and a processor's charge answer, each with
// room for one more member and for bytes after the closing brace.
QByteArray transactionBody(const QByteArray& member, const QByteArray& amount = "10.07", const QByteArray& after = {}) {
    // The member is spliced in after uuid, inside the data object, so it must begin with a comma.
    // The amount is raw text, so any JSON number form reaches the decoder unchanged.
    return R"({"id":"i","date":"2024-05-01T12:34:56.000Z","result":"Success","data":{"amount":)" + amount +
           R"(,"canRequestReceipt":true,"card":{},"created":"2024-05-01T12:34:56.000Z","formattedAmount":"$10.07",)"
           R"("receiptRecipients":[],"receiptsSent":[],"status":"Settled","type":"Sale",)"
           R"("uuid":"0C7E4F3A-5B1D-4E2A-9F6B-1A2B3C4D5E6F")" +
           member + "}}" + after;
}

QByteArray chargeBody(const QByteArray& member, const QByteArray& total = "12.34", const QByteArray& after = {}) {
    // The member is spliced in after paymentReceipt at the top level, and total is raw text, just
    // as in transactionBody.
    return R"({"paymentReceipt":{"approvedAmount":{"total":)" + total + R"(,"currency":"USD"}})" + member + "}" + after;
}

// Returns an empty object when the bytes are not a JSON object, so later value() lookups then read
// as undefined.
QJsonObject object(const std::optional<QByteArray>& bytes) { return QJsonDocument::fromJson(*bytes).object(); }

// Converts Base64 to lowercase hex for comparison with the table rows; nullopt passes straight
// through.
std::optional<QString> hexOf(const std::optional<QString>& base64) {
    if (!base64) return std::nullopt;
    return QString::fromLatin1(QByteArray::fromBase64(base64->toLatin1()).toHex());
}

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void tokenRequestBody() {
        FiservTTPServices services(config());
        const auto json = object(services.tokenRequestBody());
        // QJsonObject::keys() is sorted, so this checks which members are present, not the order
        // they are sent in.
        QCOMPARE(json.keys(), (QStringList{"accessTokenTimeToLive", "channel", "dynamicDescriptors", "merchantDetails",
                                           "terminalProfileId"}));
        QCOMPARE(json.value("channel").toString(), QStringLiteral("ISV"));
        // A raw-text check: the time to live is sent as the integer 182000 and is followed by
        // another member.
        QVERIFY(services.tokenRequestBody()->contains("\"accessTokenTimeToLive\":182000,"));
        QCOMPARE(json.value("dynamicDescriptors").toObject(),
                 (QJsonObject{{"mcc", "5812"}, {"merchantName", "Corner Shop"}}));
        QCOMPARE(json.value("merchantDetails").toObject(),
                 (QJsonObject{{"merchantId", "100008000003683"}, {"terminalId", "10000001"}}));
        QVERIFY(!services.tokenRequestBody()->contains("s3cret"));

        // Setting appleTtpMerchantId adds a sixth member, and a cleared merchantName is still
        // sent, as an empty string.
        auto withId = config();
        withId.appleTtpMerchantId = QStringLiteral("ttp-merchant");
        withId.merchantName.clear();
        const auto six = object(FiservTTPServices(withId).tokenRequestBody());
        QCOMPARE(six.size(), 6);
        QCOMPARE(six.value("dynamicDescriptors").toObject().value("merchantName").toString(), QString(""));
    }

    void chargeRequestBody() {
        FiservTTPServices services(config());
        const auto body = services.chargeRequestBody(
            {Decimal::literal("12.34"), QStringLiteral("USD"), QStringLiteral("T-17"), QStringLiteral("R-42"),
             QStringLiteral("140230"), QString(), QStringLiteral("cGF5"), QStringLiteral("read-1")});
        // Checked on the raw bytes, so the total is a JSON number with exactly two decimals, not a
        // string.
        QVERIFY(body->contains("\"total\":12.34"));
        const auto json = object(body);
        const auto source = json.value("source").toObject();
        // The source object has exactly five members, and the given card data comes out as an
        // empty generalCardData string.
        QCOMPARE(source.size(), 5);
        QCOMPARE(source.value("sourceType").toString(), QStringLiteral("AppleTapToPay"));
        QCOMPARE(source.value("generalCardData").toString(), QString(""));
        QCOMPARE(source.value("cardReaderTransactionId").toString(), QStringLiteral("read-1"));
        QCOMPARE(json.value("transactionDetails").toObject(),
                 (QJsonObject{{"captureFlag", true}, {"merchantOrderId", "T-17"}, {"merchantTransactionId", "R-42"}}));
        const auto interaction = json.value("transactionInteraction").toObject();
        QCOMPARE(interaction.value("posEntryMode").toString(), QStringLiteral("CONTACTLESS"));
        QCOMPARE(interaction.value("additionalPosInformation").toObject().value("posFeatures").toObject(),
                 (QJsonObject{{"pinAuthenticationCapability", "CANNOT_ACCEPT_PIN"},
                              {"terminalEntryCapability", "CONTACTLESS"}}));
        QCOMPARE(
            json.value("additionalDataCommon").toObject().value("origin").toObject().value("processors").toObject(),
            (QJsonObject{{"processorName", "FISERV"},
                         {"processingPlatform", "NASHVILLE"},
                         {"settlementPlatform", "NORTH"},
                         {"priority", "PRIMARY"}}));
        QCOMPARE(json.value("amount").toObject().value("currency").toString(), QStringLiteral("USD"));
    }

    void stripsGeneralCardData_data() {
        // Hex inputs become bytes and then Base64 before the call, while "b64:" rows go in as
        // written and test Base64 reading itself. "none" expects nullopt, and an empty expected
        // string expects a present but empty result.
        QTest::addColumn<QString>("input");    // hex, or "b64:" followed by raw Base64
        QTest::addColumn<QString>("expected"); // hex, or "none"
        QTest::newRow("only removed tags") << "df81150100"
                                              "5a0141"
                                              "9f150172"
                                              "df310100"
                                              "9f7c0100"
                                              "df81290100"
                                           << "";
        QTest::newRow("three-byte tag kept") << "df81160101"
                                             << "df81160101";
        QTest::newRow("5a never opens a longer tag") << "5a0299999f020100"
                                                     << "9f020100";
        QTest::newRow("nine-f-eighty-two ends") << "9f8201aa"
                                                << "9f8201aa";
        QTest::newRow("empty value kept") << "9f0200"
                                          << "9f0200";
        QTest::newRow("repeated tag keeps the last") << "9f0201019f020102"
                                                     << "9f020102";
        QTest::newRow("long length byte")
            << QStringLiteral("9f02") + QStringLiteral("81") + QString("ab").repeated(0x81)
            << QStringLiteral("9f0281") + QString("ab").repeated(0x81);
        QTest::newRow("nine-byte tag") << "9f81818181818181010100"
                                       << "none";
        QTest::newRow("no length byte") << "9f02"
                                        << "none";
        QTest::newRow("value past the end") << "9f0205aa"
                                            << "none";
        QTest::newRow("empty data") << "b64:"
                                    << "none";
        QTest::newRow("line break") << "b64:nwIB\nAQ=="
                                    << "none";
        QTest::newRow("missing padding") << "b64:nwIBAQ"
                                         << "none";
        QTest::newRow("outside alphabet") << "b64:nwIB*Q=="
                                          << "none";
    }
    void stripsGeneralCardData() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The last four rows skip hex conversion so that malformed Base64 (empty, a line break,
        // missing padding, a character outside the alphabet) reaches the function unchanged, and
        // each must yield nullopt.
        const QString base64 = input.startsWith("b64:")
                                   ? input.mid(4)
                                   : QString::fromLatin1(QByteArray::fromHex(input.toLatin1()).toBase64());
        const auto stripped = FiservTTPServices::strippedGeneralCardData(base64);
        if (expected == QLatin1String("none")) {
            QVERIFY(!stripped);
        } else {
            QVERIFY(stripped);
            QCOMPARE(*hexOf(stripped), expected);
        }
        // Checked on every row: an absent input always gives an absent result.
        QVERIFY(!FiservTTPServices::strippedGeneralCardData(std::nullopt));
    }

    void readsTokenResponses_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // The gateway response must be present as an object, though it may be empty; unknown
        // members such as "extra" are ignored; the time to live must be an integral number; and
        // the token cannot be null.
        QTest::newRow("empty gateway response")
            << QByteArray(
                   R"({"gatewayResponse":{},"accessToken":"t","accessTokenTimeToLive":182000,"accessTokenType":"Bearer","extra":[1]})")
            << true;
        QTest::newRow("no gateway response")
            << QByteArray(R"({"accessToken":"t","accessTokenTimeToLive":182000,"accessTokenType":"Bearer"})") << false;
        QTest::newRow("null gateway response")
            << QByteArray(
                   R"({"gatewayResponse":null,"accessToken":"t","accessTokenTimeToLive":182000,"accessTokenType":"Bearer"})")
            << false;
        QTest::newRow("gateway response not an object")
            << QByteArray(
                   R"({"gatewayResponse":"x","accessToken":"t","accessTokenTimeToLive":182000,"accessTokenType":"Bearer"})")
            << false;
        QTest::newRow("time to live as text")
            << QByteArray(
                   R"({"gatewayResponse":{},"accessToken":"t","accessTokenTimeToLive":"182000","accessTokenType":"Bearer"})")
            << false;
        QTest::newRow("time to live fractional")
            << QByteArray(
                   R"({"gatewayResponse":{},"accessToken":"t","accessTokenTimeToLive":1.5,"accessTokenType":"Bearer"})")
            << false;
        QTest::newRow("null token")
            << QByteArray(
                   R"({"gatewayResponse":{},"accessToken":null,"accessTokenTimeToLive":1,"accessTokenType":"Bearer"})")
            << false;
    }
    void readsTokenResponses() {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto decoded = Json::decode<FiservTTPTokenResponse>(json);
        QCOMPARE(decoded.isSuccess(), reads);
        // On success, the token reads back as written.
        if (reads) QCOMPARE(decoded.value().accessToken, QStringLiteral("t"));
    }

    void readsChargeResponses_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // All charge members are optional and may be null, but a member that is present must have
        // its declared JSON type. An unknown member such as "extra" is ignored, and the top level
        // must be an object.
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("null source") << QByteArray(R"({"source":null})") << true;
        QTest::newRow("total as number") << QByteArray(R"({"paymentReceipt":{"approvedAmount":{"total":12.34}}})")
                                         << true;
        QTest::newRow("total as text") << QByteArray(R"({"paymentReceipt":{"approvedAmount":{"total":"12.34"}}})")
                                       << false;
        QTest::newRow("arrays")
            << QByteArray(
                   R"({"paymentReceipt":{"processorResponseDetails":{"additionalInfo":[]}},)"
                   R"("cardDetails":{"lowBin":"4","extra":1,"debitPinlessIndicator":[{"debitNetworkId":"a"},{"debitNetworkId":"b"}]}})")
            << true;
        QTest::newRow("info not an array")
            << QByteArray(R"({"paymentReceipt":{"processorResponseDetails":{"additionalInfo":{}}}})") << false;
        QTest::newRow("indicator as number")
            << QByteArray(
                   R"({"paymentReceipt":{"processorResponseDetails":{"responseIndicators":{"signatureLineIndicator":1}}}})")
            << false;
        QTest::newRow("capture flag as text")
            << QByteArray(R"({"transactionDetails":{"captureFlag":"true"}})") << false;
        QTest::newRow("last4 as number") << QByteArray(R"({"source":{"card":{"last4":1111}}})") << false;
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }
    void readsChargeResponses() {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto decoded = Json::decode<FiservTTPChargeResponse>(json);
        QCOMPARE(decoded.isSuccess(), reads);
    }

    void chargeResponseKeepsValuesAndOrder() {
        // Checks that decoding keeps values intact: the total is an exact Decimal, an empty array
        // stays present but empty, array order is preserved (index 1 is "b"), and absent members
        // stay unset.
        const auto decoded = Json::decode<FiservTTPChargeResponse>(QByteArray(
            R"({"paymentReceipt":{"approvedAmount":{"total":12.34},"processorResponseDetails":{"additionalInfo":[]}},)"
            R"("cardDetails":{"debitPinlessIndicator":[{"debitNetworkId":"a"},{"debitNetworkId":"b"}]}})"));
        const auto& value = decoded.value();
        QCOMPARE(*value.paymentReceipt->approvedAmount->total, Decimal::literal("12.34"));
        QVERIFY(value.paymentReceipt->processorResponseDetails->additionalInfo->isEmpty());
        const auto& indicators = *value.cardDetails->debitPinlessIndicator;
        QCOMPARE(indicators.size(), 2);
        QCOMPARE(*indicators.at(1).debitNetworkId, QStringLiteral("b"));
        QVERIFY(!value.gatewayResponse && !value.source);
    }

    // Kinds of text that are not JSON (RFC 8259), in a member no model reads or
    // in the money itself, or after the value: each fails the whole answer.
    void malformedAnswersFail_data() {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QByteArray>("after");
        // The one row that must decode: valid escapes, including a surrogate pair and \n.
        QTest::newRow("well formed") << QByteArray(R"(,"note":"a\u00e9\uD834\uDD1E\n")") << QByteArray();
        const std::pair<const char*, QByteArray> members[] = {
            {"point without fraction", R"(,"note":-2.)"},
            {"fraction without whole part", R"(,"note":.123)"},
            {"point before exponent", R"(,"note":2.e3)"},
            {"exponent without digits", R"(,"note":1e)"},
            {"leading zero", R"(,"note":012)"},
            {"leading plus", R"(,"note":+1)"},
            {"minus alone", R"(,"note":-)"},
            {"hexadecimal", R"(,"note":0x1F)"},
            {"NaN", R"(,"note":NaN)"},
            {"Infinity", R"(,"note":-Infinity)"},
            {"unknown escape", R"(,"note":"\a")"},
            {"short unicode escape", R"(,"note":"\u12")"},
            {"escaped letter", R"(,"note":"\x41")"},
            {"raw control character", ",\"note\":\"a\x01b\""},
            {"raw tab", ",\"note\":\"a\tb\""},
            {"raw line break", ",\"note\":\"a\nb\""},
            {"lone high surrogate", R"(,"note":"\uD800")"},
            {"lone low surrogate", R"(,"note":"\uDC00")"},
            {"surrogates reversed", R"(,"note":"\uDC00\uD800")"},
            {"high surrogate then letter", R"(,"note":"\uD800\u0041")"},
            {"invalid UTF-8", ",\"note\":\"\xff\""},
            {"overlong UTF-8", ",\"note\":\"\xc0\xaf\""},
            {"single quotes", R"(,"note":'a')"},
            {"key without quotes", R"(,note:1)"},
            {"missing colon", R"(,"note" 1)"},
            {"trailing comma in object", R"(,"note":1,)"},
            {"trailing comma in array", R"(,"note":[1,])"},
            {"missing comma in array", R"(,"note":[1 2])"},
            {"misspelt true", R"(,"note":tru)"},
            {"capital True", R"(,"note":True)"},
            {"misspelt null", R"(,"note":nul)"},
            {"comment", R"(,"note":1/*c*/)"},
            {"unclosed array", R"(,"note":[1)"},
        };
        // Each bad member goes in with no trailing bytes; the last three rows instead keep the
        // body valid and add bytes after its closing brace.
        for (const auto& [name, member] : members) QTest::newRow(name) << member << QByteArray();
        QTest::newRow("trailing garbage") << QByteArray() << QByteArray(" x");
        QTest::newRow("second value") << QByteArray() << QByteArray("{}");
        QTest::newRow("closing bracket too many") << QByteArray() << QByteArray("]");
    }
    void malformedAnswersFail() {
        QFETCH(QByteArray, member);
        QFETCH(QByteArray, after);
        // The success row is picked by its tag, so renaming "well formed" would turn it into an
        // expected failure.
        const bool wellFormed = QByteArray(QTest::currentDataTag()) == "well formed";
        // In the sale body the member lands inside data, and in the charge body it lands at the
        // top level. The sale must fail with the decoding kind, and the charge with a message
        // beginning "malformed JSON".
        const auto sale = decodeResponse<Transaction>(transactionBody(member, "10.07", after));
        QCOMPARE(sale.isSuccess(), wellFormed);
        if (!wellFormed) QCOMPARE(sale.error().kind(), APIError::Kind::decoding);
        const auto charge = Json::decode<FiservTTPChargeResponse>(chargeBody(member, "12.34", after));
        QCOMPARE(charge.isSuccess(), wellFormed);
        if (!wellFormed)
            QVERIFY2(charge.error().message.startsWith("malformed JSON"), qPrintable(charge.error().description()));
    }

    // Money is read from the number's own text: every digit survives, in any
    // JSON form; more digits than a Decimal holds fail rather than round.
    void amountsAreExact_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // empty: the answer fails
        // "1.2345678901234567891E+3" moves the point three places to 1234.5678901234567891, and
        // "-25e-4" gives -0.0025. toString drops trailing zeros, so "0.10" prints as "0.1" and
        // "-0.0" as "0". The 23-digit row fits, while the 60-digit row and the huge exponent must
        // fail.
        QTest::newRow("20 digits") << QByteArray("12.345678901234567891") << "12.345678901234567891";
        QTest::newRow("20 digits, whole") << QByteArray("12345678901234567891") << "12345678901234567891";
        QTest::newRow("23 digits") << QByteArray("12.345678901234567890123") << "12.345678901234567890123";
        QTest::newRow("exponent") << QByteArray("1.2345678901234567891E+3") << "1234.5678901234567891";
        QTest::newRow("negative exponent") << QByteArray("-25e-4") << "-0.0025";
        QTest::newRow("cents") << QByteArray("0.10") << "0.1";
        QTest::newRow("negative zero") << QByteArray("-0.0") << "0";
        QTest::newRow("60 digits") << QByteArray("1.23456789012345678901234567890123456789012345678901234567890") << "";
        QTest::newRow("exponent beyond range") << QByteArray("1e100000") << "";
    }
    void amountsAreExact() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // The same number text becomes the sale's data.amount and the charge's total, so both
        // decoders are held to the same rule.
        const auto sale = decodeResponse<Transaction>(transactionBody({}, text));
        const auto charge = Json::decode<FiservTTPChargeResponse>(chargeBody({}, text));
        QCOMPARE(sale.isSuccess(), !expected.isEmpty());
        QCOMPARE(charge.isSuccess(), !expected.isEmpty());
        if (expected.isEmpty()) {
            // A number too long or too large is reported exactly as a DecodingError at the total's
            // path with "expected a number", not as malformed JSON.
            QCOMPARE(charge.error(), (DecodingError{"paymentReceipt.approvedAmount.total", "expected a number"}));
            return;
        }
        QCOMPARE(sale.value().amount.toString(), expected);
        // The charge total is compared with the Decimal parsed from the expected text, so equal
        // values match even where printed forms could differ.
        QCOMPARE(*charge.value().paymentReceipt->approvedAmount->total, Decimal::fromString(expected).value());
    }

    // A byte order mark may lead a JSON text (RFC 8259 allows a reader to ignore
    // it); the answer reads as without it. Anywhere else it is a string's character or an error.
    void byteOrderMarkIsIgnored() {
        // The three bytes EF BB BF at the very start are skipped, and the charge decodes equal to
        // the same body without them.
        QVERIFY(decodeResponse<Transaction>("\xEF\xBB\xBF" + transactionBody({})).isSuccess());
        QCOMPARE(Json::decode<FiservTTPChargeResponse>("\xEF\xBB\xBF" + chargeBody({})).value(),
                 Json::decode<FiservTTPChargeResponse>(chargeBody({})).value());
        // After a leading space the same bytes are no longer skipped, and decoding fails.
        QVERIFY(!Json::decode<FiservTTPChargeResponse>(" \xEF\xBB\xBF" + chargeBody({})).isSuccess());
    }
};

QTEST_GUILESS_MAIN(MessagesTest)
#include "MessagesTest.moc"
