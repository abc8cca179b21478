#pragma once

#include <QString>

#include "API/APIError.h"
#include "API/Processor/UnderlyingError.h"
#include "Architecture/Namespace.h"
#include "ProximityReader/PaymentSession/PaymentCardReaderError.h"

namespace QM::Architecture {

// An error as an internalError event reports it.
struct AnalyticsError {
    QString localizedDescription;
    QString description;
    // A processor failure that only wraps a card read the payer cancelled.
    bool wrapsCancelledRead = false;
    // The platform reader's cancelled read itself.
    bool isCancelledRead = false;

    static AnalyticsError from(const APIError& error);
    static AnalyticsError from(const PaymentCardReaderError& error);
    static AnalyticsError from(const UnderlyingError& error);
    static AnalyticsError from(QString localizedDescription, QString description);
};

} // namespace QM::Architecture
