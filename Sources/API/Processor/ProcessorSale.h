#pragma once

#include <optional>

#include <QString>
#include <QUuid>

#include "API/Namespace.h"

namespace QM::API {

// An approved card sale: the backend transaction it belongs to and the
// processor's own id for it.
struct ProcessorSale {
    QUuid uuid;
    QString transactionID;
    std::optional<QString> emvData;

    friend bool operator==(const ProcessorSale&, const ProcessorSale&) = default;
};

} // namespace QM::API
