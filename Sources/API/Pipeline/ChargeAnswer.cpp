#include "API/Pipeline/ChargeAnswer.h"

#include "API/Models/ModelReading.h"
#include "API/Pipeline/ResponseDecoding.h"

namespace QM::API {

namespace {

// A transaction read with the charge's own reading of its status; the envelope's model.
struct ChargedTransaction {
    Transaction transaction;

    static Result<ChargedTransaction, DecodingError> fromJson(Json::Value json, const Json::Path& path) {
        return Transaction::fromJson(json, path, Transaction::UnknownStatus::asUnknown).map([](Transaction t) {
            return ChargedTransaction{std::move(t)};
        });
    }
};

APIError outcomeUnknown(int statusCode) {
    return APIError::unknown(
        UnderlyingError{QString::fromLatin1(ChargeAnswer::serverErrorDomain), UnderlyingError::outcomeUnknownCode,
                        QStringLiteral("The charge was answered with status %1.").arg(statusCode), std::nullopt});
}

} // namespace

Result<Transaction, APIError> ChargeAnswer::read(const QuillmarkAPI::RawResponse& raw) {
    using R = Result<Transaction, APIError>;
    if (raw.statusCode >= 500 && raw.statusCode <= 599) return R::failure(outcomeUnknown(raw.statusCode));
    auto charged =
        decodeResponse<ChargedTransaction>(raw.body).map([](ChargedTransaction c) { return std::move(c.transaction); });
    // Paid is believed only from a success status; a decline, a refusal or a status the kit does
    // not know stays what its body says.
    const bool successStatus = raw.statusCode >= 200 && raw.statusCode <= 299;
    if (!successStatus && charged.isSuccess() &&
        Transaction::payment(charged.value().status) == Transaction::Payment::paid)
        return R::failure(outcomeUnknown(raw.statusCode));
    return charged;
}

std::optional<QUuid> ChargeAnswer::paymentUuid(const QByteArray& body) {
    const auto document = Json::Document::parse(body);
    if (!document.isSuccess()) return std::nullopt;
    Json::Reader data(document.value().root()["data"]);
    return ModelReading::uuid(data, "uuid");
}

} // namespace QM::API
