#pragma once

#include <QString>

#include "Processors/Namespace.h"

namespace QM::Processors {

// The card of an XML sale answer, as the service masks it.
struct ExpressCard {
    QString expirationMonth;
    QString expirationYear;
    QString cardLogo;
    QString cardNumberMasked;
    QString bin;

    friend bool operator==(const ExpressCard&, const ExpressCard&) = default;
};

// The answer to an XML card sale; a field stays empty when its element is missing.
struct ExpressTransaction {
    QString expressResponseCode;
    QString expressResponseMessage;
    QString expressTransactionDate;
    QString expressTransactionTime;
    ExpressCard card;
    QString transactionID;
    QString approvalNumber;
    QString referenceNumber;
    QString processorName;
    QString approvedAmount;
    QString networkTransactionID;
    QString retrievalReferenceNumber;
    QString systemTraceAuditNumber;

    friend bool operator==(const ExpressTransaction&, const ExpressTransaction&) = default;
};

} // namespace QM::Processors
