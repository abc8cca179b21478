#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "Core/Decimal.h"
#include <Quillmark/Result.h>

namespace QM {

// Why a JSON value could not be read, with the key path that failed ("data.items[2].amount").
struct DecodingError {
    QString path;
    QString message;

    QString description() const { return path.isEmpty() ? message : path + QStringLiteral(": ") + message; }
    friend bool operator==(const DecodingError&, const DecodingError&) = default;
};

namespace Json {

// Compact JSON text; decimals (Decimal::toJson) come out as their exact number text.
QByteArray serialize(const QJsonValue& value);
QByteArray serialize(const QJsonObject& object);
QByteArray serialize(const QJsonArray& array);

// Parses a whole document; a syntax error names the offset.
Result<QJsonValue, DecodingError> parse(const QByteArray& bytes);

QString childPath(const QString& path, const QString& key);
QString indexPath(const QString& path, qsizetype index);

// Reads the members of one JSON object. The first failure is kept and every
// later read is a no-op, so a model reads all its fields and checks once.
// Required members fail when missing or null; optional ones are absent then.
class Reader {
public:
    Reader(const QJsonValue& value, QString path = {});
    Reader(const QJsonObject& object, QString path, std::optional<DecodingError> inherited);

    bool ok() const { return !error_.has_value(); }
    const std::optional<DecodingError>& error() const { return error_; }
    const QString& path() const { return path_; }
    const QJsonObject& object() const { return object_; }
    bool contains(const QString& key) const;
    void fail(const QString& key, const QString& message);

    QString string(const QString& key);
    std::optional<QString> optionalString(const QString& key);
    qint64 integer(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    bool boolean(const QString& key);
    std::optional<bool> optionalBoolean(const QString& key);
    Decimal decimal(const QString& key);
    std::optional<Decimal> optionalDecimal(const QString& key);
    QJsonArray array(const QString& key);
    std::optional<QJsonArray> optionalArray(const QString& key);
    QJsonValue value(const QString& key);

    // A nested model with `static Result<T, DecodingError> fromJson(const QJsonValue&, const QString& path)`.
    template <class T>
    T model(const QString& key) {
        if (!ok()) return T{};
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull()) {
            fail(key, QStringLiteral("required value is missing"));
            return T{};
        }
        return take(T::fromJson(v, childPath(path_, key)));
    }
    template <class T>
    std::optional<T> optionalModel(const QString& key) {
        if (!ok()) return std::nullopt;
        const QJsonValue v = object_.value(key);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        auto result = T::fromJson(v, childPath(path_, key));
        if (!result.isSuccess()) {
            error_ = result.error();
            return std::nullopt;
        }
        return result.value();
    }
    template <class T>
    QList<T> list(const QString& key) {
        QList<T> out;
        const QJsonArray items = array(key);
        const QString base = childPath(path_, key);
        for (qsizetype i = 0; ok() && i < items.size(); ++i) out.append(take(T::fromJson(items.at(i), indexPath(base, i))));
        return out;
    }
    template <class T>
    std::optional<QList<T>> optionalList(const QString& key) {
        if (!ok() || !contains(key)) return std::nullopt;
        auto out = list<T>(key);
        if (!ok()) return std::nullopt;
        return out;
    }

    // Wraps the reader's outcome: the value when every read succeeded.
    template <class T>
    Result<T, DecodingError> finish(T value) const {
        if (error_) return Result<T, DecodingError>::failure(*error_);
        return Result<T, DecodingError>::success(std::move(value));
    }

private:
    template <class T>
    T take(Result<T, DecodingError> result) {
        if (!result.isSuccess()) {
            if (!error_) error_ = result.error();
            return T{};
        }
        return std::move(result).value();
    }
    const QJsonValue* present(const QString& key, bool required, QJsonValue& storage);

    QJsonObject object_;
    QString path_;
    std::optional<DecodingError> error_;
};

} // namespace Json
} // namespace QM
