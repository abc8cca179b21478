#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "API/Namespace.h"

namespace QM::API {

// Names a backend route without its payload. Its raw value tags each network
// request, so the stubbing layer can tell which route a request belongs to,
// and keys the canned sets.
enum class ResourceID : int {
    tokenLogin,
    receipt,
    status,
    createTransaction,
    createDirectPaymentTransaction,
    syncTransaction,
    transactions,
    cancelTransaction,
    refundTransaction,
    updateSettings,
    virtualTerminalURL,
};

QString rawValue(ResourceID id);
// Exact, case-sensitive; absent for any other text.
std::optional<ResourceID> resourceID(const QString& rawValue);
QList<ResourceID> allResourceIDs();

} // namespace QM::API
