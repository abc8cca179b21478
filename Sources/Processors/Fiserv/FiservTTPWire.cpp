/*
 * Reads amounts from a JSON reader and accepts only real JSON numbers; number adds a missing-key
 * failure on top of optionalNumber.
 */
#include "Processors/Fiserv/FiservTTPWire.h"

namespace QM::FiservTTPWire {

std::optional<Decimal> optionalNumber(Json::Reader& reader, const QString& key) {
    const QJsonValue value = reader.value(key);
    // A reader that has already failed, a missing key and an explicit null all give none without
    // recording another failure.
    if (!reader.ok() || value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isDouble()) {
        reader.fail(key, QStringLiteral("expected a number"));
        return std::nullopt;
    }
    return reader.optionalDecimal(key);
}

Decimal number(Json::Reader& reader, const QString& key) {
    // Checked only while the reader is still ok, so an earlier failure is kept; a key present as
    // null still ends in a default Decimal through value_or.
    if (reader.ok() && !reader.contains(key)) {
        reader.fail(key, QStringLiteral("required value is missing"));
        return {};
    }
    return optionalNumber(reader, key).value_or(Decimal{});
}

} // namespace QM::FiservTTPWire
