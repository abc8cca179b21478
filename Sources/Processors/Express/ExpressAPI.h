#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "API/Models/WorldPayCredentials.h"
#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Processors/Express/ExpressTransaction.h"
#include "Processors/Namespace.h"

namespace QM::API {
class APIError;
} // namespace QM::API

namespace QM {
class Mode;
} // namespace QM

namespace QM::Processors {

// The processor's XML card-sale service. Only the prerelease modes may use it:
// it runs against the certification host with the processor's test card.
class ExpressAPI {
public:
    // Test card and host come from settings (see ExpressAPI.cpp for the keys).
    explicit ExpressAPI(const Mode& mode);
    virtual ~ExpressAPI() = default;

    // An approved sale with a transaction id, or the error: a transport failure,
    // a non-2xx status, an answer that is not the service's XML, a decline
    // (processor transactionDeclined), or a missing value.
    virtual QCoro::Task<Result<ExpressTransaction, APIError>>
    performTransaction(Decimal amount, WorldPayCredentials merchantCredentials, QString ticketNumber,
                       QString referenceNumber);

    // The "CreditCardSale" request body; every value is escaped.
    static QByteArray requestBody(const Decimal& amount, const WorldPayCredentials& credentials,
                                  const QString& ticketNumber, const QString& referenceNumber);
    static QUrl serviceURL();

private:
    bool isRelease_;
};

} // namespace QM::Processors
