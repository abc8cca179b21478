#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include <simdjson.h>

#include "Core/Decimal.h"
#include "Core/Json.h"

namespace {

// Reads the members every model reads money and counts from, in every object of the document's top level.
void readMembers(QM::Core::Json::Value value) {
    QM::Core::Json::Reader r(value);
    for (const std::string_view key : {"amount", "total", "id", "n"}) {
        if (auto d = r.optionalDecimal(key)) {
            const auto back = QM::Core::Decimal::fromString(d->toString());
            if (!back || *back != *d) __builtin_trap();
            (void)d->rounded(2, QM::Core::Decimal::Rounding::bankers).currencyString();
        }
        (void)r.optionalInteger(key);
        (void)r.optionalNumber(key);
        r = QM::Core::Json::Reader(value);
    }
}

// Whether an object anywhere in the value holds a key twice (keys compared unescaped).
bool holdsRepeatedKey(simdjson::dom::element element) {
    if (const auto object = element.get_object(); !object.error()) {
        std::unordered_set<std::string_view> keys;
        for (const auto field : object.value_unsafe())
            if (!keys.insert(field.key).second || holdsRepeatedKey(field.value)) return true;
    } else if (const auto array = element.get_array(); !array.error()) {
        for (const auto item : array.value_unsafe())
            if (holdsRepeatedKey(item)) return true;
    }
    return false;
}

} // namespace

// Any bytes: the strict reader accepts exactly what simdjson's validating parser
// accepts (numbers beyond a double's range aside: their text is read exactly;
// an object that holds a key twice is refused), and typed reads and decimal round trips never crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto parsed = QM::Core::Json::Document::parse(bytes);

    std::string_view text(bytes.constData(), size);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    simdjson::dom::parser validator;
    const auto validated = validator.parse(text.data(), text.size());
    const auto error = validated.error();
    const bool numberRange = error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE;
    if (!error && parsed.isSuccess() == holdsRepeatedKey(validated.value_unsafe())) __builtin_trap();
    if (error && !numberRange && parsed.isSuccess()) __builtin_trap();

    if (parsed.isSuccess()) {
        const QM::Core::Json::Value root = parsed.value().root();
        readMembers(root);
        for (const QM::Core::Json::Value element : root) readMembers(element);
    }
    (void)QM::Core::Decimal::fromString(QString::fromUtf8(bytes));
    (void)QM::Core::Decimal::fromJsonNumber(text);
    return 0;
}
