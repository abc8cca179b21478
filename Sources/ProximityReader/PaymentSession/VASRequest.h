/*
 * Holds a value-added-service request: a localized type name and the merchants it asks for, each
 * with an id, a localized name, an optional URL and a flag.
 */
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUrl>

#include "ProximityReader/Namespace.h"

namespace QM::ProximityReader {

// A value-added-service request of the simulated reader.
class VASRequest {
public:
    struct Merchant {
        QString id;
        QString localizedName;
        std::optional<QUrl> url;
        bool shouldSendURLOnly = false;

        // Defaulted equality compares all four fields, the URL included.
        friend bool operator==(const Merchant&, const Merchant&) = default;
    };

    VASRequest(QString localizedVASType, QList<Merchant> vasMerchants)
        : localizedVASType(std::move(localizedVASType)), vasMerchants(std::move(vasMerchants)) {}

    QString localizedVASType;
    QList<Merchant> vasMerchants;
};

} // namespace QM::ProximityReader
