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
    const auto result = QM::decodeResponse<T>(bytes);
    if (result.isSuccess()) {
        (void)QM::Json::serialize(result.value().toJson());
        (void)result.value().description();
    } else {
        (void)result.error().description();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    exercise<QM::LoginResponse>(bytes);
    exercise<QM::Status>(bytes);
    exercise<QM::Transaction>(bytes);
    exercise<QM::CreateTransactionResponse>(bytes);
    const auto list = QM::decodeResponse<QList<QM::Transaction>>(bytes);
    if (list.isSuccess())
        for (const auto& t : list.value()) (void)t.description();
    return 0;
}
