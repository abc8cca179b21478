// Feeds arbitrary bytes to the Tap to Pay service's answer decoders and to the
// card-data rewrite: each must give a value or an error, never crash or hang.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "API/Processor/ProcessorResponseCode.h"
#include "Processors/Fiserv/FiservTTPChargeResponse.h"
#include "Processors/Fiserv/FiservTTPDecoding.h"
#include "Processors/Fiserv/FiservTTPServices.h"
#include "Processors/Fiserv/FiservTTPTokenResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto charge = QM::Processors::decodeFiservTTP<QM::Processors::FiservTTPChargeResponse>(bytes);
    if (charge.isSuccess() && charge.value().paymentReceipt &&
        charge.value().paymentReceipt->processorResponseDetails) {
        (void)QM::API::fiservResponseCodeFromText(
            charge.value().paymentReceipt->processorResponseDetails->responseCode);
    } else if (!charge.isSuccess()) {
        (void)charge.error().description();
    }
    const auto token = QM::Processors::decodeFiservTTP<QM::Processors::FiservTTPTokenResponse>(bytes);
    if (!token.isSuccess()) (void)token.error().description();

    // The same bytes as card data: raw, and as the Base64 a reader delivers.
    (void)QM::Processors::FiservTTPServices::strippedGeneralCardData(QString::fromLatin1(bytes));
    (void)QM::Processors::FiservTTPServices::strippedGeneralCardData(QString::fromLatin1(bytes.toBase64()));
    return 0;
}
