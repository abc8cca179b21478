#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Core/Secret.h"
#include "Core/Subject.h"
#include "Processors/Fiserv/FiservTTPChargeResponse.h"
#include "Processors/Fiserv/FiservTTPServices.h"
#include "Processors/Fiserv/FiservTTPCardReaderError.h"
#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Processors/Namespace.h"

namespace QM::Platform {
class ContactlessReader;
} // namespace QM::Platform

namespace QM::Processors {

class FiservTTPReader;

// Joins the contactless reader and the processor's service: keeps the Tap to
// Pay token, links the account, prepares the session, publishes whether the
// session is ready, and charges one card. Make it with std::make_shared.
class FiservTTPCardReader : public std::enable_shared_from_this<FiservTTPCardReader> {
public:
    // A null reader means the phone's own.
    explicit FiservTTPCardReader(FiservTTPConfig configuration, std::shared_ptr<ContactlessReader> reader = nullptr);
    virtual ~FiservTTPCardReader();
    FiservTTPCardReader(const FiservTTPCardReader&) = delete;
    FiservTTPCardReader& operator=(const FiservTTPCardReader&) = delete;

    virtual QCoro::Task<Result<Nothing, FiservTTPError>> requestToken();
    virtual QCoro::Task<Result<Nothing, FiservTTPError>> linkAccount();
    virtual QCoro::Task<Result<Nothing, FiservTTPError>> prepareSession();
    virtual QCoro::Task<Result<FiservTTPChargeResponse, FiservTTPError>> charge(Decimal amount, QString merchantOrderId,
                                                                                QString merchantTransactionId);

    // true after each successful preparation, false when the reader reports "notReady".
    Subject<bool>& sessionReadySubject() { return sessionReadySubject_; }

    const FiservTTPConfig& configuration() const { return configuration_; }
    FiservTTPServices& services() { return services_; }
    const std::shared_ptr<FiservTTPReader>& reader() const { return fiservTTPReader_; }
    bool hasToken() const { return token_.has_value(); }

private:
    FiservTTPConfig configuration_;
    FiservTTPServices services_;
    std::shared_ptr<FiservTTPReader> fiservTTPReader_;
    std::optional<Secret> token_;
    Subject<bool> sessionReadySubject_;
};

} // namespace QM::Processors
