/*
 * Checks how the API models decode, encode and render as text, using JSON from ApiFixtures and
 * Qt's data-driven tests, where each x_data slot adds rows and slot x fetches and checks them one
 * at a time. Most decoding rows state the expected outcome as the key path of the first failure or
 * "<ok>", read back through failurePath, and rows that decode are often encoded and decoded again
 * to check a round trip. Other slots cover how a charge answer's HTTP code and body map onto paid,
 * unpaid, unknown or failed, the accepted date forms, request bodies, routes and error equality.
 * Slots that read the shared log compare counts taken before and after a decode, since entries
 * from earlier rows stay in it.
 */
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include "API/APIError.h"
#include "API/Models/LoginResponse.h"
#include "API/Models/Transaction.h"
#include "API/Models/TransactionRequests.h"
#include "API/Pipeline/ChargeAnswer.h"
#include "API/QuillmarkAPI.h"
#include "API/Routes/Request.h"
#include "ApiFixtures.h"
#include "Core/Log.h"
#include "Core/Setting.h"

using namespace QM;
using namespace QM::API;

namespace {

// Sets obj[path...] = value (Undefined removes), for variations of a fixture.
QJsonObject with(QJsonObject object, const QStringList& path, const QJsonValue& value) {
    // Walks one key per call: at the last key it inserts, or removes when the value is Undefined;
    // otherwise it rebuilds the child and writes it back, because a value read from a QJsonObject
    // is a copy and editing it would not change the parent.
    if (path.size() == 1) {
        if (value.isUndefined()) object.remove(path.first());
        else object.insert(path.first(), value);
        return object;
    }
    // toObject() on a missing or non-object value gives an empty object, so a path can create
    // intermediate objects: with({}, {"a", "b"}, 1) gives {"a": {"b": 1}}.
    object.insert(path.first(), with(object.value(path.first()).toObject(), path.mid(1), value));
    return object;
}

// Collapses a decode result to one string so a data row can give its expected outcome in a single
// column: the dotted key path of the failure, or "<ok>" when it decodes.
template <class T>
QString failurePath(const QJsonValue& json) {
    const auto result = Json::decode<T>(json);
    return result.isSuccess() ? QStringLiteral("<ok>") : result.error().path;
}

// Counts matching entries over the whole shared log, not just new ones; callers take the count
// before and after a decode and compare the difference.
qsizetype warnings() {
    qsizetype n = 0;
    for (const auto& entry : Log::shared().entries())
        if (entry.line.startsWith(QLatin1String("*** Received unhandled RawTransaction.Status: "))) ++n;
    return n;
}

} // namespace

// Each private slot is one test; a slot named x_data adds the rows that slot x then reads column
// by column with QFETCH.
class ApiModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Required members fail when missing or null, enumerations accept only their raw values.
    void statusDecoding_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("failure"); // the failing key path, "<ok>" when it decodes
        const QJsonObject enabled = ApiFixtures::enabledStatus();
        const QJsonObject notEnabled{{"kind", "NotEnabled"},
                                     {"status", QJsonObject{{"presentableDescription", "Soon"}}}};
        QTest::newRow("not enabled") << notEnabled << "<ok>";
        // Enumeration raw values match exactly, so changing only the case of kind makes decoding
        // fail at that key.
        QTest::newRow("kind in lower case") << with(notEnabled, {"kind"}, "notenabled") << "kind";
        QTest::newRow("enabled") << enabled << "<ok>";
        // For a required key, absent and null are both rejected, and the reported path joins the
        // nested keys with dots.
        QTest::newRow("no cdeApiKey") << with(enabled, {"status", "cdeApiKey"}, QJsonValue::Undefined)
                                      << "status.cdeApiKey";
        QTest::newRow("cdeApiKey null") << with(enabled, {"status", "cdeApiKey"}, QJsonValue::Null)
                                        << "status.cdeApiKey";
        QTest::newRow("user without isAdmin")
            << with(enabled, {"status", "user", "isAdmin"}, QJsonValue::Undefined) << "status.user.isAdmin";
        // Neither a number with a fraction nor a numeric string is accepted as an integer id.
        QTest::newRow("user id with fraction") << with(enabled, {"status", "user", "id"}, 1.5) << "status.user.id";
        QTest::newRow("user id as text") << with(enabled, {"status", "user", "id"}, "7") << "status.user.id";
        // terminal is optional: both the missing and the null rows decode.
        QTest::newRow("no terminal") << with(enabled, {"status", "integration", "processor", "terminal"},
                                             QJsonValue::Undefined)
                                     << "<ok>";
        QTest::newRow("terminal null") << with(enabled, {"status", "integration", "processor", "terminal"},
                                               QJsonValue::Null)
                                       << "<ok>";
        // Once terminal is present, its own required profileId applies, and an unrelated key such
        // as mccCode does not stand in for it.
        QTest::newRow("terminal without profileId")
            << with(enabled, {"status", "integration", "processor", "terminal"}, QJsonObject{{"mccCode", "5999"}})
            << "status.integration.processor.terminal.profileId";
        QTest::newRow("environment PROD")
            << with(enabled, {"status", "kountSdkOptions", "environment"}, "PROD") << "<ok>";
        // Only the exact PROD spelling is accepted for the environment; lower case fails.
        QTest::newRow("environment prod") << with(enabled, {"status", "kountSdkOptions", "environment"}, "prod")
                                          << "status.kountSdkOptions.environment";
        // The integration kind need not agree with the credential's form: this kind with the other
        // credential shape still decodes.
        QTest::newRow("fiserv kind, world pay credential")
            << with(enabled, {"status", "integration", "kind"}, "FiServ") << "<ok>";
        QTest::newRow("unknown integration kind")
            << with(enabled, {"status", "integration", "kind"}, "Other") << "status.integration.kind";
        // A HasMissingInfo status requires webViewUrl, so an empty status object fails at that
        // key.
        QTest::newRow("missing info without url")
            << QJsonObject{{"kind", "HasMissingInfo"}, {"status", QJsonObject{}}} << "status.webViewUrl";
        // When status is not an object the failure stops at status itself instead of naming an
        // inner key.
        QTest::newRow("status of wrong shape") << QJsonObject{{"kind", "Enabled"}, {"status", "x"}} << "status";
    }
    void statusDecoding() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, failure);
        QCOMPARE(failurePath<Status>(json), failure);
        // For rows that decode, encoding with toJson and decoding again must give an equal value,
        // so toJson has to write every field decoding reads.
        if (failure == "<ok>")
            QCOMPARE(Json::decode<Status>(Json::decode<Status>(json).value().toJson()).value(),
                     Json::decode<Status>(json).value());
    }

    void statusValues() {
        const auto production = Json::decode<Status>(
            with(ApiFixtures::enabledStatus(), {"status", "kountSdkOptions", "environment"}, "PROD"));
        // PROD maps to the production case of the environment enumeration.
        QCOMPARE(production.value().enabled()->kountSdkOptions.environment,
                 Status::Enabled::KountSdkOptions::Environment::production);
        const auto named =
            with(ApiFixtures::enabledStatus(), {"status", "integration", "processor", "terminal", "merchantName"}, "A");
        // merchantName is an optional terminal key; setting it must make the two statuses unequal,
        // so equality covers that field.
        QVERIFY(!(Json::decode<Status>(named).value() == Json::decode<Status>(ApiFixtures::enabledStatus()).value()));
        const auto notEnabled = Json::decode<Status>(
            QJsonObject{{"kind", "NotEnabled"}, {"status", QJsonObject{{"presentableDescription", "Soon"}}}});
        // The NotEnabled case keeps the presentable text it was given.
        QCOMPARE(std::get<Status::NotEnabled>(notEnabled.value().value).presentableDescription, QStringLiteral("Soon"));
        // The card-entry key and the credentials' secrets never show whole in a status's text.
        auto enabled =
            Json::decode<Status>(with(ApiFixtures::enabledStatus(), {"status", "cdeApiKey"}, "CARDKEY-0123456789"))
                .value();
        const QString text = enabled.description();
        // Masking keeps four characters at each end with eight asterisks between, however many are
        // hidden, and the credential's account token must not appear at all.
        QVERIFY2(text.contains("cdeApiKey: \"CARD********6789\"") && !text.contains("TOKEN-123456789"),
                 qPrintable(text));
    }

    // The keys present decide the form; anything else fails as a whole.
    void credentials_data() {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<QString>("form");
        const QJsonObject fiserv = ApiFixtures::fiservCredential();
        const QJsonObject worldPay = ApiFixtures::worldPayCredential();
        // Starts from the worldPay set and adds every fiserv key on top, so both complete forms
        // are present at once.
        QJsonObject both = worldPay;
        for (auto it = fiserv.begin(); it != fiserv.end(); ++it) both.insert(it.key(), it.value());
        QTest::newRow("fiserv") << QJsonValue(fiserv) << "fiserv";
        // An extra accountToken alone does not turn a complete fiserv object into the other form.
        QTest::newRow("fiserv with an account token") << QJsonValue(with(fiserv, {"accountToken"}, "x")) << "fiserv";
        QTest::newRow("world pay") << QJsonValue(worldPay) << "worldPay";
        // With both complete sets present, the worldPay form is chosen.
        QTest::newRow("both forms") << QJsonValue(both) << "worldPay";
        // A null in one required key makes the worldPay form fail and leaves no form at all.
        QTest::newRow("world pay with a null")
            << QJsonValue(with(worldPay, {"acceptorId"}, QJsonValue::Null)) << "none";
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << "none";
        QTest::newRow("array") << QJsonValue(QJsonArray{}) << "none";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "none";
    }
    void credentials() {
        QFETCH(QJsonValue, json);
        QFETCH(QString, form);
        // The second argument is the path errors report, so every row without a form fails as one
        // error at credential with a fixed message, not at an inner key.
        const auto result = Json::decode<ProcessorCredentials>(json, QStringLiteral("credential"));
        if (form == "none") {
            QCOMPARE(result.error(), (DecodingError{"credential", "Unable to decode credentials"}));
            return;
        }
        // worldPayCredentials() gives a pointer that is non-null only for that form.
        QCOMPARE(result.value().worldPayCredentials() != nullptr, form == "worldPay");
        // The encoded form must decode back to the same credentials.
        QCOMPARE(Json::decode<ProcessorCredentials>(result.value().toJson()).value(), result.value());
    }

    void credentialTextsMaskSecrets() {
        WorldPayCredentials w{"12345678", "A1", "B2", "C3", "1.0", "Q"};
        // An eight-character token is shown whole; masking applies only above eight characters.
        QVERIFY(w.description().startsWith("WorldPayCredentials(accountToken: \"12345678\", accountId: \"A1\","));
        w.accountToken = "abcdefghi";
        // Nine characters give abcd********fghi: four kept at each end, eight asterisks between.
        QVERIFY(w.description().contains("accountToken: \"abcd********fghi\","));
        // An empty secret stays empty rather than becoming asterisks, and merchantId and
        // terminalId are shown as given.
        const FiServCredentials f{"KEY012345678", "", "merchant-1", "terminal-1"};
        QCOMPARE(f.description(), QStringLiteral("FiServCredentials(apiKey: \"KEY0********5678\", apiSecret: \"\", "
                                                 "merchantId: \"merchant-1\", terminalId: \"terminal-1\")"));
    }

    void loginDecoding_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("failure");
        const QJsonObject success = ApiFixtures::loginSuccess("token");
        QTest::newRow("success") << success << "<ok>";
        // tapToPayRates must be present even though it may be null: absent fails, null decodes.
        QTest::newRow("rates missing") << with(success, {"tapToPayRates"}, QJsonValue::Undefined) << "tapToPayRates";
        QTest::newRow("rates present") << with(success, {"tapToPayRates"}, QJsonObject{{"ttpFeeValue", 0.0275}})
                                       << "<ok>";
        // moduleUrls likewise: an empty object decodes but a missing key fails.
        QTest::newRow("module urls empty") << with(success, {"moduleUrls"}, QJsonObject{}) << "<ok>";
        QTest::newRow("module urls missing") << with(success, {"moduleUrls"}, QJsonValue::Undefined) << "moduleUrls";
        // A URL that does not parse fails at its own key inside moduleUrls.
        QTest::newRow("bad url") << with(success, {"moduleUrls", "invoicingModuleUrl"}, "http://[bad")
                                 << "moduleUrls.invoicingModuleUrl";
        QTest::newRow("needs enrollment") << ApiFixtures::needsEnrollment() << "<ok>";
        QTest::newRow("status in lower case") << with(success, {"loginStatus"}, "loginsuccess") << "loginStatus";
        // In the success shape, login.settings and login.user may both be absent.
        QTest::newRow("no settings or user") << with(with(success, {"login", "settings"}, QJsonValue::Undefined),
                                                     {"login", "user"}, QJsonValue::Undefined)
                                             << "<ok>";
        // Once settings is present, its salesTaxSettings is required.
        QTest::newRow("settings without sales tax")
            << with(success, {"login", "settings", "salesTaxSettings"}, QJsonValue::Undefined)
            << "login.settings.salesTaxSettings";
        // An empty tip percentage list is accepted.
        QTest::newRow("no tip percentages")
            << with(success, {"login", "settings", "tipSettings", "tipPercentages"}, QJsonArray{}) << "<ok>";
        // loginStatus decides the shape of login, so an enrolment body under LoginSuccess fails at
        // the first required success key.
        QTest::newRow("enrolment shape for success")
            << with(success, {"login"}, QJsonObject{{"webViewUrl", "https://x.example"}}) << "login.accessToken";
        // Booleans are not read from text.
        QTest::newRow("affordance as text") << with(success, {"showTtpAffordance"}, "true") << "showTtpAffordance";
    }
    void loginDecoding() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, failure);
        QCOMPARE(failurePath<LoginResponse>(json), failure);
        if (failure != "<ok>") return;
        const LoginResponse value = Json::decode<LoginResponse>(json).value();
        // The round trip goes through Json::serialize to bytes, so it also checks that the encoded
        // form survives being written as text.
        QCOMPARE(Json::decode<LoginResponse>(Json::serialize(value.toJson())).value(), value);
    }

    void loginValuesAndTexts() {
        const auto enrolment = Json::decode<LoginResponse>(ApiFixtures::needsEnrollment()).value();
        // A NeedsEnrollment response carries neither a status nor settings.
        QVERIFY(!enrolment.status.status() && !enrolment.status.settings());
        QVERIFY(!enrolment.tapToPayRates);

        LoginResponse::LoginStatus::Success success{"12345678", Status{Status::NotEnabled{"x"}}, std::nullopt,
                                                    std::nullopt};
        // The access token is shown without quotes, unlike in credential texts, and is masked only
        // above eight characters.
        QVERIFY(success.description().startsWith("Success(accessToken: 12345678, status:"));
        success.accessToken = "abcdefghi";
        QVERIFY(success.description().contains("abcd********fghi"));
        // An absent optional is written as nil.
        QVERIFY(success.description().endsWith("settings: nil)"));

        LoginResponse::WebFeatureURLs urls;
        urls.paymentForm = QUrl("https://app.example.com/pay?a=1&qm-auth=x&b=2");
        urls.invoicing = QUrl("https://app.example.com/inv?qm-auth=1&qm-auth=2&QM-AUTH=3");
        const QString text = urls.description();
        // Every qm-auth value is masked, repeats included, while other parameters and their order
        // stay as they were.
        QVERIFY2(text.contains("paymentForm: https://app.example.com/pay?a=1&qm-auth=********&b=2"), qPrintable(text));
        // The key match is case-sensitive, so the QM-AUTH value stays visible.
        QVERIFY2(text.contains("invoicing: https://app.example.com/inv?qm-auth=********&qm-auth=********&QM-AUTH=3"),
                 qPrintable(text));
        // An unset URL is shown as nil.
        QVERIFY(text.contains("virtualTerminal: nil"));

        // Absent rates are written as null, absent settings not at all.
        LoginResponse bare{{success}, {}, std::nullopt, false};
        const QByteArray encoded = Json::serialize(bare.toJson());
        QVERIFY(encoded.contains("\"tapToPayRates\":null"));
        QVERIFY(!encoded.contains("settings"));
        // Decoding the bare encoding must give back the equal value.
        QCOMPARE(Json::decode<LoginResponse>(encoded).value(), bare);

        const TipPercentage a{Decimal::literal("0.10"), "10%"}, b{Decimal::literal("0.1"), "10%"};
        // Decimals compare by value, so 0.10 and 0.1 are equal.
        QCOMPARE(a, b);
        // The hash must agree with equality, so equal tip percentages hash the same.
        QCOMPARE(std::hash<TipPercentage>()(a), std::hash<TipPercentage>()(b));
    }

    // An unknown or unreadable value from the backend is quoted in its error as a log line
    // quotes it: a huge one gives a short error, and a short one is kept whole.
    void outsideValuesAreCutInErrors_data() {
        QTest::addColumn<DecodingError>("error");
        QTest::addColumn<QString>("value");
        // About four million characters plus a newline, so the quoted form has to be cut.
        const QString huge = QString(4'000'000, QLatin1Char('k')) + QLatin1Char('\n');
        // Each value goes through four decoders: a huge one, and a short one holding a carriage
        // return and a line separator.
        for (const QString& value : {huge, QStringLiteral("Other\r\u2028")}) {
            const QString size = value == huge ? "huge " : "short ";
            QTest::newRow(qPrintable(size + "kind"))
                << Json::decode<Status>(with(ApiFixtures::enabledStatus(), {"kind"}, value)).error() << value;
            QTest::newRow(qPrintable(size + "login status"))
                << Json::decode<LoginResponse>(with(ApiFixtures::loginSuccess("t"), {"loginStatus"}, value)).error()
                << value;
            QTest::newRow(qPrintable(size + "date"))
                << Json::decode<Transaction>(with(ApiFixtures::transaction(), {"created"}, value)).error() << value;
            QTest::newRow(qPrintable(size + "transaction type"))
                << Json::decode<CreateTransactionRequest>(QJsonObject{{"amount", 1}, {"type", value}}).error() << value;
        }
    }
    void outsideValuesAreCutInErrors() {
        QFETCH(DecodingError, error);
        QFETCH(QString, value);
        // Log::outside is the quoting a log line uses; the error message must end with exactly
        // that, so it is cut in the same way.
        const QString quoted = Log::outside(value);
        QVERIFY2(error.message.endsWith(quoted), qPrintable(error.message.left(300)));
        // Stays under 300 characters even for the four-million-character value.
        QVERIFY(error.message.size() < 300);
        const APIError api = APIError::from(error);
        const QString described = api.description();
        // A date's error is carried as an underlying error's text, quoted once more as such.
        const QString shown = api.unknownError() ? Log::outside(quoted).mid(1).chopped(1) : quoted;
        // Only a 50-character prefix is required to appear, and the whole description stays under
        // 400 characters.
        QVERIFY2(described.size() < 400 && described.contains(shown.left(50)), qPrintable(described.left(400)));
        // No raw newline or line separator may reach the description, so it stays on one log line.
        QVERIFY(!described.contains(QLatin1Char('\n')) && !described.contains(QChar(0x2028)));
    }

    // Status texts map onto the closed set; unknown ones log one warning each.
    void transactionStatus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Transaction::Status>("status");
        QTest::addColumn<int>("warnings");
        // Voided and Canceled both map to canceled without a warning.
        QTest::newRow("Voided") << "Voided" << Transaction::Status::canceled << 0;
        QTest::newRow("Canceled") << "Canceled" << Transaction::Status::canceled << 0;
        QTest::newRow("Cancelable") << "Cancelable" << Transaction::Status::cancelable << 0;
        QTest::newRow("Declined") << "Declined" << Transaction::Status::declined << 0;
        QTest::newRow("Refunded") << "Refunded" << Transaction::Status::refunded << 0;
        QTest::newRow("Refundable") << "Refundable" << Transaction::Status::refundable << 0;
        // Settled is the wire text of final.
        QTest::newRow("Settled") << "Settled" << Transaction::Status::final << 0;
        // Final is not an accepted wire text: it still decodes to final, but logs a warning.
        QTest::newRow("Final") << "Final" << Transaction::Status::final << 1;
        // Case variants and empty text are unknown too, each logging one warning.
        QTest::newRow("settled") << "settled" << Transaction::Status::final << 1;
        QTest::newRow("empty") << "" << Transaction::Status::final << 1;
        // Text with a newline and something shaped like a log line must be logged escaped, so it
        // cannot show up as a separate entry.
        QTest::newRow("a forged line") << "X\n[2024-05-01T12:34:56Z] *** Approved" << Transaction::Status::final << 1;
    }
    void transactionStatus() {
        QFETCH(QString, text);
        QFETCH(Transaction::Status, status);
        QFETCH(int, warnings);
        // Counted before the decode because the shared log keeps entries from earlier rows.
        const qsizetype before = ::warnings();
        QCOMPARE(Json::decode<Transaction>(with(ApiFixtures::transaction(), {"status"}, text)).value().status, status);
        QCOMPARE(::warnings() - before, warnings);
        // The warning must keep the value on one line even when the value holds a newline.
        if (warnings) QVERIFY(!Log::shared().entries().last().line.contains(QLatin1Char('\n')));
        // The warning quotes the value with Log::outside and says it is marked as final.
        if (warnings)
            QCOMPARE(Log::shared().entries().last().line,
                     QStringLiteral("*** Received unhandled RawTransaction.Status: %1, marking as .final.")
                         .arg(Log::outside(text)));
    }

    // Every wire status, known and unknown (case variants too): the payments list reads an
    // unknown one as final, the answer to a charge keeps it unknown, so only a known text says paid.
    void chargeStatus_data() {
        using S = Transaction::Status;
        using P = Transaction::Payment;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Transaction::Status>("listed");
        QTest::addColumn<Transaction::Payment>("payment");
        QTest::newRow("Settled") << "Settled" << S::final << P::paid;
        QTest::newRow("Cancelable") << "Cancelable" << S::cancelable << P::paid;
        QTest::newRow("Refundable") << "Refundable" << S::refundable << P::paid;
        QTest::newRow("Declined") << "Declined" << S::declined << P::unpaid;
        QTest::newRow("Voided") << "Voided" << S::canceled << P::unpaid;
        QTest::newRow("Canceled") << "Canceled" << S::canceled << P::unpaid;
        QTest::newRow("Refunded") << "Refunded" << S::refunded << P::unpaid;
        // Case variants, a trailing space and plausible words such as Approved or Paid are all
        // unknown.
        for (const char* unknown : {"Pending", "Failed", "declined", "DECLINED", "Unknown", "settled", "SETTLED",
                                    "Settled ", "Final", "Approved", "Paid", ""})
            QTest::addRow("unknown \"%s\"", unknown) << unknown << S::final << P::unknown;
    }
    void chargeStatus() {
        QFETCH(QString, text);
        QFETCH(Transaction::Status, listed);
        QFETCH(Transaction::Payment, payment);
        const QJsonObject json = with(ApiFixtures::transaction(), {"status"}, text);
        QCOMPARE(Json::decode<Transaction>(json).value().status, listed);
        // ChargeAnswer::read takes a status code and raw body; a 200 with the transaction
        // enveloped isolates the status text.
        const auto charged = ChargeAnswer::read({200, ApiFixtures::envelope(json)});
        QVERIFY(charged.isSuccess());
        // Transaction::payment maps a status onto paid, unpaid or unknown.
        QCOMPARE(Transaction::payment(charged.value().status), payment);
        // For known texts the charge and list readings must match; for unknown ones only the
        // payment is checked, since the list reads them as final.
        if (payment != Transaction::Payment::unknown) QCOMPARE(charged.value().status, listed);
    }

    // A server error to a charge may come from a gateway that passed it on: whatever its body, the
    // outcome is unknown. A refusal below 500 stays a plain failure; an unreadable answer is unknown.
    // Paid is believed only under a 2xx: a paid body under any other status contradicts itself,
    // and its outcome is unknown; an unpaid or unknown body under it reads as it says.
    void chargeAnswerStatusCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reading"); // "paid", "unpaid", "unknown" (outcome unknown), "failed"
        // Builds an enveloped transaction whose status text is the given one, leaving every other
        // key at its default.
        const auto withStatus = [](const char* status) {
            auto transaction = ApiFixtures::transaction();
            transaction["status"] = status;
            return ApiFixtures::envelope(transaction);
        };
        const QByteArray settled = ApiFixtures::envelope(ApiFixtures::transaction());
        QTest::newRow("200 settled") << 200 << settled << "paid";
        // A failed envelope under 200 is a plain failure.
        QTest::newRow("200 failed envelope") << 200 << ApiFixtures::failedEnvelope(402) << "failed";
        // A body cut at 40 bytes is not valid JSON; under 200 it reads unknown, not failed.
        QTest::newRow("200 cut short") << 200 << settled.left(40) << "unknown";
        QTest::newRow("200 no body") << 200 << QByteArray() << "unknown";
        QTest::newRow("400 failed envelope") << 400 << ApiFixtures::failedEnvelope(400) << "failed";
        QTest::newRow("422 failed envelope") << 422 << ApiFixtures::failedEnvelope(422) << "failed";
        // For 5xx codes, a failed envelope, plain text and even a paid body all read unknown.
        for (const int code : {500, 502, 503, 504, 599}) {
            QTest::addRow("%d failed envelope", code) << code << ApiFixtures::failedEnvelope(code) << "unknown";
            QTest::addRow("%d text", code) << code << QByteArray("Bad Gateway") << "unknown";
            QTest::addRow("%d settled", code) << code << settled << "unknown";
        }
        // Other 2xx codes accept a paid body.
        for (const int code : {201, 204, 299})
            QTest::addRow("%d settled", code) << code << withStatus("Refundable") << "paid";
        // Outside 2xx, including 1xx, 3xx, 4xx and 600, a paid body contradicts the code and reads
        // unknown, while declined stays unpaid and an unrecognized status stays unknown.
        for (const int code : {100, 101, 199, 300, 301, 302, 304, 307, 400, 401, 403, 404, 409, 422, 499, 600}) {
            for (const char* paid : {"Settled", "Cancelable", "Refundable"})
                QTest::addRow("%d %s", code, paid) << code << withStatus(paid) << "unknown";
            QTest::addRow("%d declined", code) << code << withStatus("Declined") << "unpaid";
            QTest::addRow("%d pending", code) << code << withStatus("Pending") << "unknown";
        }
        // A failed envelope under 409 is a plain failure, like those under 400 and 422.
        QTest::newRow("409 failed envelope") << 409 << ApiFixtures::failedEnvelope(409) << "failed";
        // A key given twice contradicts itself: neither reading is believed, whichever comes last.
        const auto twice = [&](const char* once, const QByteArray& first) {
            QByteArray body = settled;
            return body.replace(once, first + "," + once);
        };
        // Both orders are tried, so neither the first nor the last occurrence is allowed to win.
        QTest::newRow("200 status declined, then settled")
            << 200 << twice(R"("status":"Settled")", R"("status":"Declined")") << "unknown";
        QTest::newRow("200 status settled, then declined")
            << 200
            << withStatus("Declined").replace(R"("status":"Declined")", R"("status":"Settled","status":"Declined")")
            << "unknown";
        // A duplicated result key reads unknown as well.
        QTest::newRow("200 result failed, then success")
            << 200 << twice(R"("result":"Success")", R"("result":"Failed")") << "unknown";
        auto declined = ApiFixtures::transaction();
        declined["status"] = "Declined";
        // A whole declined transaction under a first data key, before the settled one, reads
        // unknown.
        QTest::newRow("200 data declined, then settled")
            << 200 << twice(R"("data":)", R"("data":)" + QJsonDocument(declined).toJson(QJsonDocument::Compact))
            << "unknown";
    }
    void chargeAnswerStatusCodes() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, reading);
        const auto answer = ChargeAnswer::read({code, body});
        // paid and unpaid rows need a successful answer with that payment.
        if (reading == QLatin1String("paid") || reading == QLatin1String("unpaid")) {
            QVERIFY(answer.isSuccess());
            QCOMPARE(Transaction::payment(answer.value().status),
                     reading == QLatin1String("paid") ? Transaction::Payment::paid : Transaction::Payment::unpaid);
        } else if (answer.isSuccess()) {
            QCOMPARE(reading, QStringLiteral("unknown"));
            QCOMPARE(Transaction::payment(answer.value().status), Transaction::Payment::unknown);
        } else {
            // A failed answer must be outcome-unknown exactly for unknown rows and a plain failure
            // for failed rows.
            QCOMPARE(answer.error().isOutcomeUnknown(), reading == QLatin1String("unknown"));
        }
    }

    // The uuid an answer gives its payment names the payment in the log, however the rest of the
    // answer reads; nothing else passes for one.
    void chargeAnswerPaymentUuid_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("uuid"); // empty: none
        const QString id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        auto transaction = ApiFixtures::transaction();
        QTest::newRow("settled") << ApiFixtures::envelope(transaction) << id;
        // A malformed or missing status does not stop the uuid being read.
        for (const auto& [name, status] : std::initializer_list<std::pair<const char*, QJsonValue>>{
                 {"status null", QJsonValue::Null},
                 {"status a number", 3},
                 {"status an object", QJsonObject{{"kind", "Settled"}}},
                 {"status missing", QJsonValue::Undefined}})
            QTest::newRow(name) << ApiFixtures::envelope(with(transaction, {"status"}, status)) << id;
        // Lower case is accepted and compares equal to the upper-case QUuid.
        QTest::newRow("lower-case uuid") << ApiFixtures::envelope(with(transaction, {"uuid"}, id.toLower())) << id;
        // Braces are rejected here, as in transaction decoding.
        QTest::newRow("braced uuid") << ApiFixtures::envelope(with(transaction, {"uuid"}, "{" + id + "}")) << QString();
        QTest::newRow("uuid a number") << ApiFixtures::envelope(with(transaction, {"uuid"}, 7)) << QString();
        QTest::newRow("no uuid") << ApiFixtures::envelope(with(transaction, {"uuid"}, QJsonValue::Undefined))
                                 << QString();
        // A failed envelope, a truncated body and a list under data give no uuid.
        QTest::newRow("failed envelope") << ApiFixtures::failedEnvelope(500) << QString();
        QTest::newRow("cut short") << ApiFixtures::envelope(transaction).left(40) << QString();
        QTest::newRow("data a list") << ApiFixtures::envelope(QJsonArray{transaction}) << QString();
    }
    void chargeAnswerPaymentUuid() {
        QFETCH(QByteArray, body);
        QFETCH(QString, uuid);
        // paymentUuid reads only the body, with no status code.
        const auto found = ChargeAnswer::paymentUuid(body);
        // An empty expected uuid in a row means no uuid should be found.
        QCOMPARE(found.has_value(), !uuid.isEmpty());
        if (found) QCOMPARE(*found, QUuid(uuid));
    }

    void transactionDecoding_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("failure");
        const QJsonObject t = ApiFixtures::transaction();
        QTest::newRow("plain") << t << "<ok>";
        // tipAmount is optional and may be null, but must be a number when present.
        QTest::newRow("tip null") << with(t, {"tipAmount"}, QJsonValue::Null) << "<ok>";
        QTest::newRow("tip as text") << with(t, {"tipAmount"}, "1.00") << "tipAmount";
        // receiptsSent is required even when there are no receipts.
        QTest::newRow("no receiptsSent") << with(t, {"receiptsSent"}, QJsonValue::Undefined) << "receiptsSent";
        // card may be an empty object but not null.
        QTest::newRow("card empty") << with(t, {"card"}, QJsonObject{}) << "<ok>";
        QTest::newRow("card null") << with(t, {"card"}, QJsonValue::Null) << "card";
        QTest::newRow("lastFour a number") << with(t, {"card", "lastFour"}, 1234) << "card.lastFour";
        // Void is not a transaction type raw value.
        QTest::newRow("unknown type") << with(t, {"type"}, "Void") << "type";
        QTest::newRow("lower-case uuid") << with(t, {"uuid"}, "0f8fad5b-d9cb-469f-a165-70867728950e") << "<ok>";
        QTest::newRow("braced uuid") << with(t, {"uuid"}, "{0F8FAD5B-D9CB-469F-A165-70867728950E}") << "uuid";
        // Besides ISO text with a fraction and zone, a fallback form with seven fractional digits
        // and no zone is read; text without a fraction fails.
        QTest::newRow("fallback date") << with(t, {"created"}, "2024-05-01T12:34:56.1234567") << "<ok>";
        QTest::newRow("date without fraction") << with(t, {"created"}, "2024-05-01T12:34:56Z") << "created";
        QTest::newRow("sentAt fallback") << with(t, {"receiptsSent"},
                                                 QJsonArray{QJsonObject{{"recipient", "a"},
                                                                        {"receiptType", "SMS"},
                                                                        {"sentAt", "2024-05-01T12:34:56.1234567"}}})
                                         << "<ok>";
        QTest::newRow("sentAt null")
            << with(t, {"receiptsSent"},
                    QJsonArray{QJsonObject{{"recipient", "a"}, {"receiptType", "Email"}, {"sentAt", QJsonValue::Null}}})
            << "<ok>";
        // The same date rules apply to sentAt, and a failure names the array index in its path.
        QTest::newRow("sentAt without fraction")
            << with(t, {"receiptsSent"},
                    QJsonArray{
                        QJsonObject{{"recipient", "a"}, {"receiptType", "Email"}, {"sentAt", "2024-05-01T12:34:56Z"}}})
            << "receiptsSent[0].sentAt";
        // Receipt types are matched case-sensitively.
        QTest::newRow("receipt type in lower case")
            << with(t, {"receiptsSent"}, QJsonArray{QJsonObject{{"recipient", "a"}, {"receiptType", "email"}}})
            << "receiptsSent[0].receiptType";
    }
    void transactionDecoding() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, failure);
        QCOMPARE(failurePath<Transaction>(json), failure);
    }

    void transactionValues() {
        const auto card =
            Json::decode<Transaction>(with(ApiFixtures::transaction(), {"card"}, QJsonObject{})).value().card;
        // An empty card decodes with a placeholder text for each of its four fields.
        QCOMPARE(card, (Transaction::Card{"No Name", "No Logo", "No Type", "No Four"}));
        // description shows the logo, then the last four digits after an asterisk.
        QCOMPARE((Transaction::Card{"A", "Visa", "Credit", "1234"}).description(), QStringLiteral("Visa *1234"));

        // The fallback form is UTC; the creation date travels as "created".
        const auto fallback =
            Json::decode<Transaction>(with(ApiFixtures::transaction(), {"created"}, "2024-05-01T12:34:56.1234567"));
        // The fallback form is read as UTC and cut to milliseconds: .1234567 gives 123 ms.
        QCOMPARE(fallback.value().createdOn, QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 123), QTimeZone::utc()));
        // Encoding writes three fractional digits and Z: 500 ms gives .500Z.
        QCOMPARE(JsonDates::encode(QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 500), QTimeZone::utc())),
                 QStringLiteral("2024-05-01T12:34:56.500Z"));
        const auto date =
            Json::decode<Transaction>(with(ApiFixtures::transaction(), {"created"}, "2024-05-01T12:34:56Z")).error();
        // DateDecodingError::from recovers the date error from the generic decoding error, holding
        // the text that failed to read.
        QCOMPARE(DateDecodingError::from(date),
                 std::optional<DateDecodingError>(DateDecodingError::reading(u"2024-05-01T12:34:56Z")));
        const auto sentAt = Json::decode<Transaction>(
            with(ApiFixtures::transaction(), {"receiptsSent"},
                 QJsonArray{QJsonObject{{"recipient", "a"}, {"receiptType", "Email"}, {"sentAt", "x"}}}));
        // A sentAt that is not a date fails with this fixed message.
        QCOMPARE(sentAt.error().message, QStringLiteral("Date string does not match format expected by formatter."));

        const ReceiptRecipientV2 email{"+1 202 555 0142", ReceiptRecipientV2::ReceiptType::email, std::nullopt};
        // formattedPhoneNumber is given only for SMS recipients, not for an email one whose text
        // looks like a phone number.
        QVERIFY(!email.formattedPhoneNumber());
        const ReceiptRecipientV2 sms{"+12025550142", ReceiptRecipientV2::ReceiptType::sms, std::nullopt};
        QVERIFY(sms.formattedPhoneNumber().has_value());

        QJsonArray list{ApiFixtures::transaction(), with(ApiFixtures::transaction(), {"type"}, "Void")};
        // In a list the failure path includes the index, so the second element's bad type fails at
        // data[1].type.
        QCOMPARE(Json::decode<JsonModel<QList<Transaction>>>(QJsonValue(list), QStringLiteral("data")).error().path,
                 QStringLiteral("data[1].type"));
    }

    void transactionRoundTrip_data() {
        QTest::addColumn<Transaction::Status>("status");
        QTest::addColumn<Transaction::Status>("decoded");
        // Every status is encoded; unknown comes back as final, the others as themselves.
        for (const auto status : Transaction::allStatuses())
            QTest::newRow(qPrintable(Transaction::rawValue(status)))
                << status << (status == Transaction::Status::unknown ? Transaction::Status::final : status);
    }
    void transactionRoundTrip() {
        QFETCH(Transaction::Status, status);
        QFETCH(Transaction::Status, decoded);
        Transaction t = Transaction::random(QUuid::createUuid());
        t.status = status;
        t.receiptsSent = {ReceiptRecipientV2{"a@b.c", ReceiptRecipientV2::ReceiptType::email,
                                             QDateTime(QDate(2024, 5, 1), QTime(1, 2, 3, 4), QTimeZone::utc())}};
        const QJsonObject json = t.toJson();
        // For the value made by random, the unset optionals are left out of the JSON rather than
        // written as null.
        QVERIFY(!json.contains("tipAmount") && !json.contains("salesTaxAmount") &&
                !json.contains("associatedTransactionRequestDate"));
        Transaction back = Json::decode<Transaction>(Json::serialize(json)).value();
        QCOMPARE(back.status, decoded);
        // The status is put back before comparing, so every other field, including a receipt date
        // with milliseconds, must survive the round trip.
        back.status = status;
        QCOMPARE(back, t);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not read
        const auto utc = [](int h, int m, int s, int ms) {
            return QDateTime(QDate(2024, 5, 1), QTime(h, m, s, ms), QTimeZone::utc());
        };
        QTest::newRow("iso, milliseconds") << "2024-05-01T12:34:56.789Z" << utc(12, 34, 56, 789);
        // One fractional digit counts as tenths: .5 is 500 ms.
        QTest::newRow("iso, one digit") << "2024-05-01T12:34:56.5Z" << utc(12, 34, 56, 500);
        // Digits past the third are dropped, not rounded, up to nine digits.
        QTest::newRow("iso, nine digits") << "2024-05-01T12:34:56.123456789Z" << utc(12, 34, 56, 123);
        // An offset is converted to UTC: two hours ahead gives two hours earlier.
        QTest::newRow("iso, offset") << "2024-05-01T14:34:56.000+02:00" << utc(12, 34, 56, 0);
        QTest::newRow("fallback, seven digits") << "2024-05-01T12:34:56.1234567" << utc(12, 34, 56, 123);
        QTest::newRow("no fraction") << "2024-05-01T12:34:56Z" << QDateTime();
        // Ten fractional digits are rejected.
        QTest::newRow("ten digits") << "2024-05-01T12:34:56.1234567890Z" << QDateTime();
        // Without a zone, only the seven-digit fallback form is read.
        QTest::newRow("six digits, no zone") << "2024-05-01T12:34:56.123456" << QDateTime();
        QTest::newRow("month 13") << "2024-13-01T12:34:56.789Z" << QDateTime();
        // Trailing text makes the whole string fail.
        QTest::newRow("trailing text") << "2024-05-01T12:34:56.789Zx" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto date = JsonDates::decode(text);
        // value_or with an invalid QDateTime lets rows that must fail expect QDateTime().
        QCOMPARE(date.value_or(QDateTime()), expected);
    }

    void requestBodies() {
        const QUuid uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
        CreateTransactionRequest create{Decimal::literal("12.34"), std::nullopt, std::nullopt,
                                        Transaction::TransactionType::sale};
        // Unset optional amounts are left out, and type uses its raw text.
        QCOMPARE(Json::serialize(create.toJson()), QByteArray("{\"amount\":12.34,\"type\":\"Sale\"}"));
        // A zero tip is still written, so unset and zero stay distinct on the wire.
        create.tipAmount = Decimal(0);
        QVERIFY(Json::serialize(create.toJson()).contains("\"tipAmount\":0"));
        // The request decodes back to an equal value.
        QCOMPARE(Json::decode<CreateTransactionRequest>(Json::serialize(create.toJson())).value(), create);

        // keys() comes back sorted; the unset emv data is left out.
        QCOMPARE(SyncTransactionRequest({uuid, "T1", std::nullopt}).toJson().keys(),
                 (QStringList{"transactionId", "uuid"}));
        // The uuid is sent upper case without braces.
        QCOMPARE(SyncTransactionRequest({uuid, "T1", std::nullopt}).toJson()["uuid"].toString(),
                 QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
        const SyncTransactionRequest withChip({uuid, "T1", QStringLiteral("9F2608AABBCCDD")});
        QCOMPARE(withChip.toJson()["emvData"].toString(), QStringLiteral("9F2608AABBCCDD"));
        // emvData is sent in the body but kept out of the description.
        QVERIFY(!withChip.description().contains("9F2608"));
        // An empty settings request still writes the settings key.
        QCOMPARE(UpdateSettingsRequest{}.toJson().keys(), QStringList{"settings"});

        const auto created = Json::decode<CreateTransactionResponse>(QJsonObject{
            {"uuid", uuid.toString(QUuid::WithoutBraces)}, {"referenceNumber", 1234}, {"ticketNumber", 5678}});
        // A numeric referenceNumber is read into text; ticketNumber is written back as a number.
        QCOMPARE(created.value().referenceNumber, QStringLiteral("1234"));
        QCOMPARE(Json::serialize(created.value().toJson()["ticketNumber"]), QByteArray("5678"));
        // A referenceNumber given as text fails, so only the numeric form is read.
        QCOMPARE(failurePath<CreateTransactionResponse>(QJsonObject{
                     {"uuid", uuid.toString(QUuid::WithoutBraces)}, {"referenceNumber", "1234"}, {"ticketNumber", 1}}),
                 QStringLiteral("referenceNumber"));

        CreateDirectPaymentTransactionRequest direct{Decimal(1),    {},      {}, "ref", "Ada Holder", "07", "2031",
                                                     Secret("987"), "90210", "k"};
        // Card holder data stays out of the description.
        for (const char* cardData : {"987", "Ada Holder", "07", "2031", "90210"})
            QVERIFY2(!direct.description().contains(cardData), cardData);
        // The cvv wrapped in Secret is still sent as plain text in the body.
        QCOMPARE(direct.toJson()["cvv"].toString(), QStringLiteral("987"));
    }

    void receiptContacts_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("e164");
        // Each number is given in its national form and expected in E.164, with an extension
        // dropped and the Italian leading zero kept after the country code.
        QTest::newRow("us") << "(202) 555-0142"
                            << "US"
                            << "+12025550142";
        QTest::newRow("us with extension") << "202-555-0142 ext. 12"
                                           << "US"
                                           << "+12025550142";
        QTest::newRow("italian leading zero") << "02 1234 5678"
                                              << "IT"
                                              << "+390212345678";
    }
    void receiptContacts() {
        QFETCH(QString, number);
        QFETCH(QString, region);
        QFETCH(QString, e164);
        const QUuid uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
        const auto phone = PhoneNumber::parse(number, region);
        QVERIFY(phone);
        // The SMS body sends PhoneNumber in E.164 beside an upper-case UUID; these keys are
        // capitalized, unlike the other request bodies.
        const QJsonObject sms = ReceiptRequest{uuid, ReceiptContactInfo::sms(*phone)}.toJson();
        QCOMPARE(sms, (QJsonObject{{"UUID", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"PhoneNumber", e164}}));
        const QJsonObject email = ReceiptRequest{uuid, ReceiptContactInfo::email("a@b.c")}.toJson();
        // An email contact sends EmailAddress in place of PhoneNumber.
        QCOMPARE(email.keys(), (QStringList{"EmailAddress", "UUID"}));
    }

    void routesAndRequests() {
        const QUuid uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
        // The base URL comes from a setting override, cleared again at the end so later tests read
        // the default.
        Setting::setOverride("api_base_url", "https://backend.example/ttp/v3");
        // urlRequest appends the resource path to the base URL, with the uuid in upper case.
        const auto cancel = Request{Mode::release(), Resource::cancelTransaction(uuid)}.urlRequest().value();
        QCOMPARE(
            cancel.request.url().toString(),
            QStringLiteral("https://backend.example/ttp/v3/transactions/0F8FAD5B-D9CB-469F-A165-70867728950E/cancel"));
        QCOMPARE(cancel.method, QByteArray("PUT"));
        QVERIFY(cancel.body.isEmpty());
        // Cancel uses PUT with no body and a 60000 ms transfer timeout.
        QCOMPARE(cancel.request.transferTimeout(), 60000);
        const auto list = Request{Mode::release(), Resource::transactions()}.urlRequest().value();
        const auto create = Request{Mode::release(), Resource::createTransaction({})}.urlRequest().value();
        // Listing and creating share one URL and differ only in method and body.
        QCOMPARE(list.request.url(), create.request.url());
        QCOMPARE(list.method + create.method, QByteArray("GETPOST"));
        QVERIFY(list.body.isEmpty() && !create.body.isEmpty());
        Setting::setOverride("api_base_url", std::nullopt);

        // Resource ids match their raw text exactly, case included, and every id round-trips
        // through rawValue.
        QCOMPARE(resourceID("tokenLogin"), std::optional<ResourceID>(ResourceID::tokenLogin));
        QCOMPARE(resourceID("TokenLogin"), std::nullopt);
        for (const auto id : allResourceIDs()) QCOMPARE(resourceID(rawValue(id)), std::optional<ResourceID>(id));
    }

    void envelopes() {
        using Raw = QuillmarkAPI::RawResponse;
        // A failed envelope decodes to a response error whose missing presentableDescription reads
        // as none.
        const auto missing = QuillmarkAPI::decode<Status>(Raw{400, ApiFixtures::failedEnvelope(400)});
        QCOMPARE(missing.error().responseError()->presentableDescription, std::nullopt);
        const auto null = QuillmarkAPI::decode<Status>(Raw{400, ApiFixtures::failedEnvelope(400, QJsonValue::Null)});
        // An explicit null presentableDescription reads the same as a missing one.
        QCOMPARE(null.error(), missing.error());
        const auto shown = QuillmarkAPI::decode<Status>(Raw{400, ApiFixtures::failedEnvelope(400, "Shown")});
        QVERIFY(!(shown.error() == missing.error()));
        // A body that is not an object fails decoding with an empty path, the top level.
        QCOMPARE(QuillmarkAPI::decode<Status>(Raw{200, "[]"}).error().decodingError()->path, QString());
    }

    void errorEquality() {
        QCOMPARE(APIError::noCredentials(), APIError::noCredentials());
        QVERIFY(!(APIError::missingSessionToken() == APIError::notAuthorized()));
        // These loginProvider errors differ only in their first two fields and still compare
        // equal.
        QCOMPARE(APIError::loginProvider({"HostError", 1, "No session", {}}),
                 APIError::loginProvider({"Other", 9, "No session", {}}));
        // Unknown errors that differ in their third field compare unequal.
        QVERIFY(!(APIError::unknown({"A", 1, "x", {}}) == APIError::unknown({"A", 1, "y", {}})));
        // from applied to an APIError returns an equal error.
        QCOMPARE(APIError::from(APIError::forbidden()), APIError::forbidden());
        // A date decoding error becomes unknown, while other decoding errors stay decoding.
        QCOMPARE(APIError::from(DateDecodingError{"2024"}.asDecodingError("data.created")).kind(),
                 APIError::Kind::unknown);
        QCOMPARE(APIError::from(DecodingError{"data.id", "required value is missing"}).kind(),
                 APIError::Kind::decoding);
        // A processor error is wrapped in the processor kind.
        QCOMPARE(APIError::from(ProcessorError::missingValue()), APIError::processor(ProcessorError::missingValue()));
        // description nests the kind around the error and writes a missing presentableDescription
        // as nil.
        QCOMPARE(APIError::response({400, "d", {}}).description(),
                 QStringLiteral(
                     "response(ResponseError(statusCode: 400, description: \"d\", presentableDescription: nil))"));
    }
};

// Creates a QCoreApplication rather than a GUI application and runs every private slot.
QTEST_GUILESS_MAIN(ApiModelsTest)
#include "ApiModelsTest.moc"
