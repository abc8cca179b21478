#pragma once

#include <functional>
#include <memory>

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Platform/ContactlessReader/ContactlessReadResult.h"
#include "Processors/Fiserv/FiservTTPCardReaderError.h"
#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Processors/Namespace.h"

namespace QM::Platform {
class ContactlessReader;
class ContactlessReaderSession;
} // namespace QM::Platform

namespace QM::Processors {

// The only caller of the phone's contactless reader: links the merchant's
// account, prepares a session while forwarding the reader's events, and reads
// one card. Failures that the reader path raises come back as FiservTTPError;
// the two expected read failures come back inside the read's own result.
// Make it with std::make_shared; its operations keep it alive while they run.
class FiservTTPReader : public std::enable_shared_from_this<FiservTTPReader> {
public:
    using ReadOutcome = Result<ContactlessReadResult, FiservTTPCardReaderError>;

    // A null reader means the phone's own.
    explicit FiservTTPReader(FiservTTPConfig config, std::shared_ptr<ContactlessReader> reader = nullptr);
    virtual ~FiservTTPReader();
    FiservTTPReader(const FiservTTPReader&) = delete;
    FiservTTPReader& operator=(const FiservTTPReader&) = delete;

    virtual QCoro::Task<Result<Nothing, FiservTTPError>> linkAccount(QString token);
    // `onEvent` gets every reader event's name on the main thread. The reader
    // has one listener: a later call replaces the earlier one.
    virtual QCoro::Task<Result<Nothing, FiservTTPError>> initializeSession(QString token,
                                                                           std::function<void(const QString&)> onEvent);
    virtual QCoro::Task<Result<ReadOutcome, FiservTTPError>> readCard(Decimal amount, QString currencyCode);

    const std::shared_ptr<ContactlessReader>& paymentCardReader() const { return paymentCardReader_; }
    bool hasSession() const { return static_cast<bool>(cardReaderSession_); }
    const FiservTTPConfig& config() const { return config_; }

private:
    std::shared_ptr<ContactlessReader> paymentCardReader_;
    std::shared_ptr<ContactlessReaderSession> cardReaderSession_;
    FiservTTPConfig config_;
    QMetaObject::Connection eventListener_;
};

} // namespace QM::Processors
