#include "Core/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include "Core/JsonDecimalMarker.h"

namespace QM::Json {

namespace {

QByteArray restoreDecimals(QByteArray text) {
    // The marker's control character is written as \u0001 by QJsonDocument.
    static const QRegularExpression marker(QStringLiteral(R"re("\\u0001qm-decimal:([-0-9.]+)")re"));
    if (!text.contains("qm-decimal:")) return text;
    return QString::fromUtf8(text).replace(marker, QStringLiteral("\\1")).toUtf8();
}

} // namespace

QByteArray serialize(const QJsonValue& value) {
    if (value.isObject()) return serialize(value.toObject());
    if (value.isArray()) return serialize(value.toArray());
    // Scalars: wrap in an array and strip the brackets.
    QByteArray text = serialize(QJsonArray{value});
    return text.mid(1, text.size() - 2);
}

QByteArray serialize(const QJsonObject& object) {
    return restoreDecimals(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray serialize(const QJsonArray& array) {
    return restoreDecimals(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

Result<QJsonValue, DecodingError> parse(const QByteArray& bytes) {
    QJsonParseError error;
    // Wrapping lets a scalar document parse too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        const QString message = error.error != QJsonParseError::NoError
            ? QStringLiteral("malformed JSON at offset %1: %2").arg(qMax(0, error.offset - 1)).arg(error.errorString())
            : QStringLiteral("malformed JSON");
        return Result<QJsonValue, DecodingError>::failure({QString(), message});
    }
    return Result<QJsonValue, DecodingError>::success(doc.array().at(0));
}

QString childPath(const QString& path, const QString& key) {
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString indexPath(const QString& path, qsizetype index) {
    return path + QStringLiteral("[%1]").arg(index);
}

Reader::Reader(const QJsonValue& value, QString path) : path_(std::move(path)) {
    if (!value.isObject()) {
        error_ = DecodingError{path_, QStringLiteral("expected an object")};
        return;
    }
    object_ = value.toObject();
}

Reader::Reader(const QJsonObject& object, QString path, std::optional<DecodingError> inherited)
    : object_(object), path_(std::move(path)), error_(std::move(inherited)) {}

bool Reader::contains(const QString& key) const {
    const QJsonValue v = object_.value(key);
    return !v.isUndefined() && !v.isNull();
}

void Reader::fail(const QString& key, const QString& message) {
    if (!error_) error_ = DecodingError{childPath(path_, key), message};
}

const QJsonValue* Reader::present(const QString& key, bool required, QJsonValue& storage) {
    if (!ok()) return nullptr;
    storage = object_.value(key);
    if (storage.isUndefined() || storage.isNull()) {
        if (required) fail(key, QStringLiteral("required value is missing"));
        return nullptr;
    }
    return &storage;
}

#define QM_JSON_READ(Type, Name, OptName, Check, Convert, Expected)          \
    std::optional<Type> Reader::OptName(const QString& key) {                \
        QJsonValue storage;                                                   \
        const QJsonValue* v = present(key, false, storage);                   \
        if (!v) return std::nullopt;                                          \
        if (!(Check)) {                                                       \
            fail(key, QStringLiteral("expected ") + QStringLiteral(Expected)); \
            return std::nullopt;                                              \
        }                                                                     \
        return Convert;                                                       \
    }                                                                         \
    Type Reader::Name(const QString& key) {                                   \
        if (ok() && !contains(key)) {                                         \
            fail(key, QStringLiteral("required value is missing"));           \
            return Type{};                                                    \
        }                                                                     \
        return OptName(key).value_or(Type{});                                 \
    }

namespace {
bool isInteger(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // Range first: converting an out-of-range double to an integer is undefined.
    return d >= -9.0e15 && d <= 9.0e15 && d == static_cast<double>(static_cast<qint64>(d));
}
} // namespace

QM_JSON_READ(QString, string, optionalString, v->isString(), v->toString(), "a string")
QM_JSON_READ(qint64, integer, optionalInteger, isInteger(*v), static_cast<qint64>(v->toDouble()), "an integer")
QM_JSON_READ(bool, boolean, optionalBoolean, v->isBool(), v->toBool(), "a boolean")
QM_JSON_READ(Decimal, decimal, optionalDecimal, Decimal::fromJson(*v).has_value(), Decimal::fromJson(*v), "a number")
QM_JSON_READ(QJsonArray, array, optionalArray, v->isArray(), v->toArray(), "an array")

#undef QM_JSON_READ

QJsonValue Reader::value(const QString& key) {
    if (!ok()) return {};
    return object_.value(key);
}

} // namespace QM::Json
