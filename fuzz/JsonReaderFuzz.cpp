#include <cstddef>
#include <cstdint>

#include "Core/Decimal.h"
#include "Core/Json.h"

// Any bytes: parse, read typed members, and round-trip decimals without a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = QM::Json::parse(bytes);
    if (!parsed.isSuccess()) return 0;
    QM::Json::Reader reader(parsed.value());
    const auto keys = reader.object().keys();
    for (const QString& key : keys) {
        QM::Json::Reader r(parsed.value());
        if (auto d = r.optionalDecimal(key)) {
            const auto back = QM::Decimal::fromString(d->toString());
            if (!back || *back != *d) __builtin_trap();
            (void)d->rounded(2, QM::Decimal::Rounding::bankers).currencyString();
        }
        (void)r.optionalInteger(key);
    }
    (void)QM::Decimal::fromString(QString::fromUtf8(bytes));
    return 0;
}
