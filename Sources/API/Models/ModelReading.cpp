/*
 * Implements the typed readers on top of Json::Reader. Each one reads a text, required or
 * optional, and returns nothing if the key is absent or the reader has already failed. Otherwise
 * it parses the text and records a failure on the reader when parsing fails. The file also holds
 * the uppercase form of a UUID and the text helpers used by the models' descriptions.
 */
#include "API/Models/ModelReading.h"

#include "API/Namespace.h"
#include "API/Pipeline/JsonDates.h"
#include "Core/Log.h"

namespace QM::API::ModelReading {

namespace {

// A required key goes through reader.text and an optional one through optionalText; both results
// share one optional type so the callers can treat them alike.
std::optional<std::string_view> text(Json::Reader& reader, std::string_view key, bool required) {
    return required ? std::optional(reader.text(key)) : reader.optionalText(key);
}

QString toString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "123e4567-e89b-12d3-a456-426614174000" passes this check. The same value in braces, or without
// hyphens (32 characters), fails the length test, even though QUuid::fromString would accept those
// forms.
bool isUuidText(std::string_view text) {
    // 8-4-4-4-12 hexadecimal digits, either case, nothing around them.
    if (text.size() != 36) return false;
    for (size_t i = 0; i < 36; ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !isHex(c)) return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> uuid(Json::Reader& reader, std::string_view key, bool required) {
    const auto value = text(reader, key, required);
    // The ok() check stops at a missing required key, leaving the reader's earlier failure as the
    // one reported.
    if (!value || !reader.ok()) return std::nullopt;
    const std::string_view raw = *value;
    if (!isUuidText(raw)) {
        reader.fail(key, QStringLiteral("attempted to decode UUID from invalid UUID string"));
        return std::nullopt;
    }
    // Only the plain 36-character form reaches this parse, because the check above has already
    // passed.
    return QUuid::fromString(QLatin1StringView(raw.data(), qsizetype(raw.size())));
}

std::optional<QUrl> url(Json::Reader& reader, std::string_view key, bool required) {
    const auto value = text(reader, key, required);
    if (!value || !reader.ok()) return std::nullopt;
    auto result = parseUrl(toString(*value));
    // On failure the empty result is returned, and the reader carries the error under this key.
    if (!result) reader.fail(key, QStringLiteral("invalid URL string"));
    return result;
}

std::optional<QDateTime> date(Json::Reader& reader, std::string_view key, bool required) {
    const auto value = text(reader, key, required);
    if (!value || !reader.ok()) return std::nullopt;
    auto result = JsonDates::decode(*value);
    // Only the error's message is kept; reader.fail attaches the key and path.
    if (!result) reader.fail(key, DateDecodingError::reading(toString(*value)).asDecodingError(QString()).message);
    return result;
}

// For example, "123E4567-E89B-12D3-A456-426614174000": no braces, and every letter in upper case.
QString canonicalUuid(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUrl> parseUrl(const QString& text) {
    // Empty text counts as no URL. StrictMode rejects text with invalid characters rather than
    // correcting it.
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

// A text from outside as a description shows it: quoted, escaped and cut, so that it cannot
// forge a log line or a notification name.
QString quoted(const QString& text) { return Log::outside(text); }

// An absent text prints as "nil"; a present one is quoted as above.
QString optionalText(const std::optional<QString>& text) { return text ? quoted(*text) : QStringLiteral("nil"); }

} // namespace QM::API::ModelReading
