/*
 * Converts route ids to and from their text names and lists every id. resourceID() looks a name up
 * by comparing it with rawValue() of each id from allResourceIDs().
 */
#include "API/Routes/ResourceID.h"

#include "API/Namespace.h"

namespace QM::API {

QString rawValue(ResourceID id) {
    switch (id) {
    case ResourceID::tokenLogin: return QStringLiteral("tokenLogin");
    case ResourceID::receipt: return QStringLiteral("receipt");
    case ResourceID::status: return QStringLiteral("status");
    case ResourceID::createTransaction: return QStringLiteral("createTransaction");
    case ResourceID::createDirectPaymentTransaction: return QStringLiteral("createDirectPaymentTransaction");
    case ResourceID::syncTransaction: return QStringLiteral("syncTransaction");
    case ResourceID::transactions: return QStringLiteral("transactions");
    case ResourceID::cancelTransaction: return QStringLiteral("cancelTransaction");
    case ResourceID::refundTransaction: return QStringLiteral("refundTransaction");
    case ResourceID::updateSettings: return QStringLiteral("updateSettings");
    case ResourceID::virtualTerminalURL: return QStringLiteral("virtualTerminalURL");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

QList<ResourceID> allResourceIDs() {
    QList<ResourceID> ids;
    // Relies on the enumerators being contiguous from tokenLogin through virtualTerminalURL. An
    // enumerator added after virtualTerminalURL is left out until this bound changes.
    for (int i = int(ResourceID::tokenLogin); i <= int(ResourceID::virtualTerminalURL); ++i) ids << ResourceID(i);
    return ids;
}

// A linear scan over the eleven names. For example, "status" gives ResourceID::status, while
// "Status" gives nullopt.
std::optional<ResourceID> resourceID(const QString& text) {
    for (const ResourceID id : allResourceIDs())
        if (rawValue(id) == text) return id;
    return std::nullopt;
}

} // namespace QM::API
