// Feeds arbitrary bytes to the backend answer decoders of every route's model:
// each must give a value or an APIError, never crash or hang, and a decoded
// value must describe and re-encode.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "API/Models/LoginResponse.h"
#include "API/Models/Transaction.h"
#include "API/Models/TransactionRequests.h"
#include "API/Pipeline/ResponseDecoding.h"

namespace {

template <class T>
void exercise(const QByteArray& bytes) {
    const auto result = QM::API::decodeResponse<T>(bytes);
    if (result.isSuccess()) {
        (void)QM::Core::Json::serialize(result.value().toJson());
        (void)result.value().description();
    } else {
        (void)result.error().description();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    exercise<QM::API::LoginResponse>(bytes);
    exercise<QM::API::Status>(bytes);
    exercise<QM::API::Transaction>(bytes);
    exercise<QM::API::CreateTransactionResponse>(bytes);
    const auto list = QM::API::decodeResponse<QList<QM::API::Transaction>>(bytes);
    if (list.isSuccess())
        for (const auto& t : list.value()) (void)t.description();
    return 0;
}
