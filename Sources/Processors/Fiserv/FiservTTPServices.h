#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "Core/Decimal.h"
#include <Quillmark/Result.h>
#include "Platform/ContactlessReader/ContactlessReadResult.h"
#include "Processors/Fiserv/FiservTTPChargeResponse.h"
#include "Processors/Fiserv/FiservTTPEndpoint.h"
#include "Processors/Fiserv/FiservTTPRequestError.h"
#include "Processors/Fiserv/FiservTTPTokenResponse.h"
#include "Processors/Namespace.h"

namespace QM::Processors {

// The client of the processor's Tap to Pay REST service. Every request is
// signed with an HMAC-SHA256 over the API key, a random client request id, a
// millisecond timestamp and the body, under the secret key (which is never sent).
class FiservTTPServices {
public:
    // What the charge body is made of, besides the configuration.
    struct ChargeInputs {
        Decimal amount;
        QString currencyCode;
        QString merchantOrderId;
        QString merchantTransactionId;
        QString cardReaderId;
        QString generalCardData;
        QString paymentCardData;
        QString cardReaderTransactionId;
    };

    explicit FiservTTPServices(FiservTTPConfig config);

    FiservTTPEndpoint tokenEndpoint;
    FiservTTPEndpoint chargeEndpoint;
    FiservTTPEndpoint voidEndpoint;
    FiservTTPEndpoint refundEndpoint;
    FiservTTPConfig config;

    std::optional<QByteArray> tokenRequestBody() const;
    std::optional<QByteArray> chargeRequestBody(const ChargeInputs& inputs) const;
    // The read's general card data without the tags the processor must not
    // receive; none when the data is absent or corrupt.
    static std::optional<QString> strippedGeneralCardData(const std::optional<QString>& generalCardData);

    QCoro::Task<Result<FiservTTPTokenResponse, FiservTTPRequestError>>
    requestToken(FiservTTPEndpoint endpoint, std::optional<QByteArray> body) const;
    QCoro::Task<Result<FiservTTPChargeResponse, FiservTTPRequestError>>
    charge(ContactlessReadResult readResult, Decimal amount, QString currencyCode, QString merchantOrderId,
           QString merchantTransactionId, QString cardReaderId) const;

    // The service's base URL for an environment: the setting
    // "fiserv_ttp_<environment>_url" (QM_FISERV_TTP_<ENVIRONMENT>_URL) or the built-in host;
    // for Production only an https setting is taken.
    static QUrl baseURL(FiservTTPEnvironment environment);
    // Base64 of HMAC-SHA256(secretKey, apiKey + clientRequestId + timestamp + bodyText).
    static QString signature(const QString& apiKey, qint64 clientRequestId, qint64 timestamp, const QString& bodyText,
                             const Secret& secretKey);
    // Uniform in 10000000..99999999.
    static qint64 makeClientRequestId();

    std::chrono::milliseconds requestTimeout() const { return timeout_; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    QCoro::Task<Result<QByteArray, FiservTTPRequestError>> send(FiservTTPEndpoint endpoint,
                                                                std::optional<QByteArray> body) const;

    std::chrono::milliseconds timeout_{std::chrono::seconds(60)};
    qint64 maxResponseBytes_;
};

} // namespace QM::Processors
