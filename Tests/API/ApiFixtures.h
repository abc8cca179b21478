/*
 * Builds the JSON bodies and response envelopes that the API tests decode, each from a small
 * inline function whose defaults form a well-formed backend answer, so a test can change one key
 * at a time. The builders nest: loginSuccess embeds enabledStatus, which embeds user and a
 * credential object chosen by its argument. envelope and failedEnvelope wrap a payload in the
 * outer success or failure shape and serialize it compactly, because the pipeline reads raw bytes.
 * ScriptedLogin stands in for the login provider, recording each reason it is asked with and
 * answering from its own fields.
 */
#pragma once

#include <optional>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <Quillmark/Login.h>

#include "API/Pipeline/Response.h"

// JSON the backend would send, as small builders the tests can vary.
#include "Harness/AwaitTask.h"

using namespace QM::API;

namespace QM::ApiFixtures {

inline QJsonObject user() { return {{"id", 7}, {"groupId", 3}, {"emailAddress", "m@example.com"}, {"isAdmin", false}}; }

inline QJsonObject worldPayCredential() {
    return {{"accountToken", "TOKEN-123456789"}, {"accountId", "1047263"},      {"acceptorId", "384019275"},
            {"applicationId", "10482"},          {"applicationVersion", "1.0"}, {"applicationName", "Quillmark"}};
}

inline QJsonObject fiservCredential() {
    return {
        {"apiKey", "KEY-0123456789"}, {"apiSecret", "SECRET-0123456789"}, {"merchantId", "M1"}, {"terminalId", "T1"}};
}

// The credential defaults to the worldPayCredential shape; passing fiservCredential() swaps only
// the credential object, while the integration kind stays as written here.
inline QJsonObject enabledStatus(const QJsonObject& credential = worldPayCredential()) {
    return {{"kind", "Enabled"},
            {"status",
             QJsonObject{{"integration",
                          QJsonObject{{"kind", "WorldPayExpress"},
                                      {"processor", QJsonObject{{"credential", credential},
                                                                {"terminal", QJsonObject{{"profileId", "P-1"}}}}}}},
                         {"user", user()},
                         {"cdeApiKey", "ABC123"},
                         {"kountSdkOptions", QJsonObject{{"clientId", "1"}, {"environment", "TEST"}}}}}};
}

// Only a LoginSuccess body with a fixed status and settings; the token is the one part a test
// chooses, so sessions can be told apart.
inline QJsonObject loginSuccess(const QString& token) {
    return {{"loginStatus", "LoginSuccess"},
            {"login",
             QJsonObject{
                 {"accessToken", token},
                 {"status", enabledStatus()},
                 {"settings",
                  QJsonObject{{"tipSettings",
                               QJsonObject{{"isEnabled", true},
                                           {"allowCustomTips", false},
                                           {"tipPercentages",
                                            QJsonArray{QJsonObject{{"percentage", 0.15}, {"displayText", "15%"}}}}}},
                              {"salesTaxSettings", QJsonObject{{"salesTaxEnabled", true}, {"salesTaxRate", 0.06}}}}}}},
            {"moduleUrls", QJsonObject{{"paymentFormModuleUrl", "https://app.example.com/pay?qm-auth=x"}}},
            {"tapToPayRates", QJsonValue::Null},
            {"showTtpAffordance", true}};
}

// The enrolment shape carries only webViewUrl under login, with empty module URLs and a null rates
// value.
inline QJsonObject needsEnrollment() {
    return {{"loginStatus", "NeedsEnrollment"},
            {"login", QJsonObject{{"webViewUrl", "https://app.example.com/enrol"}}},
            {"moduleUrls", QJsonObject{}},
            {"tapToPayRates", QJsonValue::Null},
            {"showTtpAffordance", false}};
}

// The uuid default is upper case without braces; tests vary it to check which spellings decoding
// accepts.
inline QJsonObject transaction(const QString& uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")) {
    return {{"uuid", uuid},
            {"created", "2024-05-01T12:34:56.789Z"},
            {"formattedAmount", "$12.34"},
            {"amount", 12.34},
            {"type", "Sale"},
            {"status", "Settled"},
            {"receiptRecipients", QJsonArray{}},
            {"receiptsSent", QJsonArray{}},
            {"card", QJsonObject{{"logo", "Visa"}, {"lastFour", "1234"}}},
            {"canRequestReceipt", true}};
}

// The id and result are fixed, so only the payload and the date vary between envelopes built here.
inline QByteArray envelope(const QJsonValue& data, const QString& date = QStringLiteral("2024-05-01T12:34:56.789Z")) {
    QJsonObject o{{"id", "id"}, {"date", date}, {"result", "Success"}, {"data", data}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// presentableDescription is inserted only when an argument is given, so the default leaves the key
// absent, which on the wire differs from passing an explicit JSON null.
inline QByteArray failedEnvelope(int statusCode, const QJsonValue& presentable = QJsonValue::Undefined) {
    QJsonObject error{{"statusCode", statusCode}, {"description", "description"}};
    if (!presentable.isUndefined()) error.insert("presentableDescription", presentable);
    QJsonObject o{{"id", "id"}, {"date", "2024-05-01T12:34:56.789Z"}, {"result", "Failed"}, {"data", error}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

using Test::wait;

// A login provider that hands out one token and counts the reasons it was asked with.
struct ScriptedLogin {
    // Handed out as the credential whenever failure is empty.
    QString token = QStringLiteral("host-token");
    // A non-empty text makes every call fail with that text instead of returning the token.
    QString failure;
    // Appended before the failure check, so calls that fail are recorded too.
    QList<LoginReason> reasons;

    LoginProvider provider() {
        // The coroutine captures this, so the ScriptedLogin must outlive every task the provider
        // starts; changes to token or failure made after provider() is called still affect later
        // calls.
        return [this](LoginReason reason) -> QCoro::Task<Result<LoginCredential, QString>> {
            reasons.append(reason);
            if (!failure.isEmpty()) co_return Result<LoginCredential, QString>::failure(failure);
            co_return Result<LoginCredential, QString>::success(LoginCredential{token});
        };
    }
};

} // namespace QM::ApiFixtures
