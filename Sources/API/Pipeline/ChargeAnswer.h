#pragma once

#include <optional>

#include <QUuid>

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "API/Namespace.h"
#include "API/QuillmarkAPI.h"

namespace QM::API {

// The backend's answer to a charge it carries out itself (the direct payment), read so that only
// an answer in words the kit knows says paid. A server error may come from a gateway that gave up
// after passing the charge on: whatever its body, the outcome is unknown. A status text the kit
// does not know is kept as `Transaction::Status::unknown`, never read as final. A body that says
// paid under any status but a 2xx contradicts itself: that outcome is unknown too.
struct ChargeAnswer {
    static Result<Transaction, APIError> read(const QuillmarkAPI::RawResponse& raw);
    // The payment's uuid as an answer's body gives it ("data.uuid"), however the rest of it reads:
    // what names a payment whose answer could not be believed.
    static std::optional<QUuid> paymentUuid(const QByteArray& body);
    // The domain of the error of a charge answered with a server error, or with a paid body
    // under a status that is not a success.
    static constexpr const char* serverErrorDomain = "QM.ChargeAnswer";
};

} // namespace QM::API
