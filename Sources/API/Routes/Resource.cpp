/*
 * Derives each route's id, relative path, HTTP method and optional JSON body from the alternative
 * the variant holds. Request::urlRequest reads the path, method and body, and the id tags the
 * request. id() and path() visit the variant directly. method() goes through id(), and body()
 * visits the variant with a catch-all. So adding an alternative means extending id() and path(),
 * which fail to compile otherwise, and also method() and, where the route has a body, body().
 */
#include "API/Routes/Resource.h"

#include "API/Models/ModelReading.h"
#include "API/Namespace.h"
#include "Core/Overloaded.h"

namespace QM::API {

ResourceID Resource::id() const {
    // The visitor has no generic fallback, so a new alternative in the variant stops compilation
    // here until it is given an id.
    return std::visit(
        overloaded{
            [](const TokenLogin&) { return ResourceID::tokenLogin; },
            [](const Receipt&) { return ResourceID::receipt; },
            [](const CreateTransaction&) { return ResourceID::createTransaction; },
            [](const CreateDirectPaymentTransaction&) { return ResourceID::createDirectPaymentTransaction; },
            [](const SyncTransaction&) { return ResourceID::syncTransaction; },
            [](const CancelTransaction&) { return ResourceID::cancelTransaction; },
            [](const RefundTransaction&) { return ResourceID::refundTransaction; },
            [](const UpdateSettings&) { return ResourceID::updateSettings; },
            [](const Status&) { return ResourceID::status; },
            [](const Transactions&) { return ResourceID::transactions; },
            [](const VirtualTerminalURL&) { return ResourceID::virtualTerminalURL; },
        },
        value);
}

QString Resource::path() const {
    // Shared by the four routes on one transaction, for example "transactions/" plus the uuid plus
    // "/cancel". The sync route passes an empty tail, so its path is just "transactions/" plus the
    // uuid.
    const auto transaction = [](const QUuid& uuid, const QString& tail) {
        return QStringLiteral("transactions/") + ModelReading::canonicalUuid(uuid) + tail;
    };
    // Two routes share the path "transactions": creating a transaction and listing them. Only
    // their methods tell them apart (POST and GET).
    return std::visit(
        overloaded{
            [](const TokenLogin&) { return QStringLiteral("login"); },
            [&](const Receipt& r) { return transaction(r.request.uuid, QStringLiteral("/receipt")); },
            [](const CreateTransaction&) { return QStringLiteral("transactions"); },
            [](const CreateDirectPaymentTransaction&) { return QStringLiteral("transactions/direct-payment"); },
            [&](const SyncTransaction& r) { return transaction(r.request.uuid, QString()); },
            [&](const CancelTransaction& r) { return transaction(r.uuid, QStringLiteral("/cancel")); },
            [&](const RefundTransaction& r) { return transaction(r.uuid, QStringLiteral("/refund")); },
            [](const UpdateSettings&) { return QStringLiteral("settings"); },
            [](const Status&) { return QStringLiteral("status"); },
            [](const Transactions&) { return QStringLiteral("transactions"); },
            [](const VirtualTerminalURL&) { return QStringLiteral("urls/virtual-terminal"); },
        },
        value);
}

QByteArray Resource::method() const {
    // The method is chosen from the id rather than the variant, so a new route needs a case here
    // as well as in id().
    switch (id()) {
    case ResourceID::tokenLogin:
    case ResourceID::receipt:
    case ResourceID::createTransaction:
    case ResourceID::createDirectPaymentTransaction: return "POST";
    case ResourceID::syncTransaction:
    case ResourceID::cancelTransaction:
    case ResourceID::refundTransaction:
    case ResourceID::updateSettings: return "PUT";
    case ResourceID::status:
    case ResourceID::transactions:
    case ResourceID::virtualTerminalURL: return "GET";
    }
    // The switch covers all eleven enumerators; this return is reached only by a value outside the
    // enum.
    return "GET";
}

// The catch-all lambda answers nullopt for cancel, refund, status, transactions and the virtual
// terminal URL. A new alternative that carries a request would also land there unless it gets its
// own lambda.
std::optional<QJsonObject> Resource::body() const {
    return std::visit(
        overloaded{
            [](const TokenLogin& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const Receipt& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const CreateTransaction& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const CreateDirectPaymentTransaction& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const SyncTransaction& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const UpdateSettings& r) -> std::optional<QJsonObject> { return r.request.toJson(); },
            [](const auto&) -> std::optional<QJsonObject> { return std::nullopt; },
        },
        value);
}

} // namespace QM::API
