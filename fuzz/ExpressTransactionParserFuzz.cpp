// Feeds arbitrary bytes to the XML card-sale answer parser: it must answer with a
// transaction or an error, never crash, and never keep a value beyond its limit.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "Processors/Express/ExpressTransactionParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = QM::Processors::ExpressTransactionParser::parse(bytes);
    if (parsed.isSuccess()) {
        const auto& t = parsed.value();
        for (const QString* value : {&t.transactionID, &t.expressResponseCode, &t.expressResponseMessage, &t.card.bin})
            if (value->size() > QM::Processors::ExpressTransactionParser::maximumValueLength) __builtin_trap();
    } else {
        (void)parsed.error().description();
    }
    return 0;
}
