#include "API/Pipeline/ChargeAnswer.h"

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

} // namespace

Result<Transaction, APIError> ChargeAnswer::read(const QuillmarkAPI::RawResponse& raw) {
    using R = Result<Transaction, APIError>;
    if (raw.statusCode >= 500 && raw.statusCode <= 599) {
        return R::failure(APIError::unknown(UnderlyingError{
            QString::fromLatin1(serverErrorDomain), UnderlyingError::outcomeUnknownCode,
            QStringLiteral("The charge was answered with status %1.").arg(raw.statusCode), std::nullopt}));
    }
    return decodeResponse<ChargedTransaction>(raw.body).map(
        [](ChargedTransaction c) { return std::move(c.transaction); });
}

} // namespace QM::API
