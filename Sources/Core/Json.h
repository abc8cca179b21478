#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include "Core/Decimal.h"
#include "Core/Namespace.h"
#include <Quillmark/Result.h>

namespace QM::Core {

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

// A key path, put into words only when a read fails: the readers pass one down
// for every nested value, and most values read fine.
class Path {
public:
    Path() = default;
    Path(QString root) : root_(std::move(root)) {}             // NOLINT: a caller names the root it reads
    Path(const char* root) : root_(QString::fromUtf8(root)) {} // NOLINT

    Path child(std::string_view key) const;
    Path index(qsizetype index) const;
    QString toString() const;

private:
    const Path* parent_ = nullptr;
    QString root_;
    std::string_view key_;
    qsizetype index_ = -1;
};

class Document;

// One row of a model's field table: the member's key and where it goes.
template <class T, class M>
struct Field {
    std::string_view key;
    M T::*member;
};
template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
    return {key, member};
}

// One value of a parsed document; a view that lives as long as its document.
// A member that is not there is undefined, which reads as absent.
class Value {
public:
    enum class Type : quint8 { undefined, null, boolean, number, string, array, object };

    struct Node {
        const char* text = nullptr; // a string's UTF-8 or a number's own text
        quint32 length = 0;         // text bytes, or the children of an array or object
        quint32 next = 0;           // the node after this value and everything in it
        Type type = Type::undefined;
        bool flag = false; // a boolean's value
    };

    Value() = default;

    Type type() const { return nodes_ ? nodes_[index_].type : Type::undefined; }
    bool isUndefined() const { return type() == Type::undefined; }
    bool isNull() const { return type() == Type::null; }
    // Present and not null: what a required member must be.
    bool isPresent() const { return type() > Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const { return type() == Type::number; }
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }

    bool toBool() const { return isBool() && nodes_[index_].flag; }
    // A string's UTF-8 or a number's text as written; empty for other values.
    std::string_view text() const;
    QString toString() const;

    // The member under key (a parsed object holds each key once); undefined when
    // absent or when this is not an object.
    Value operator[](std::string_view key) const;
    // Elements of an array, members of an object.
    qsizetype size() const { return isArray() || isObject() ? qsizetype(nodes_[index_].length) : 0; }

    // The elements of an array in order (nothing for other values).
    class Iterator {
    public:
        Value operator*() const { return Value(nodes_, index_); }
        Iterator& operator++() {
            index_ = nodes_[index_].next;
            return *this;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        friend class Value;
        Iterator(const Node* nodes, quint32 index) : nodes_(nodes), index_(index) {}
        const Node* nodes_;
        quint32 index_;
    };
    Iterator begin() const { return isArray() ? Iterator(nodes_, index_ + 1) : end(); }
    Iterator end() const { return Iterator(nodes_, isArray() ? nodes_[index_].next : index_); }

private:
    friend class Document;
    Value(const Node* nodes, quint32 index) : nodes_(nodes), index_(index) {}
    const Node* nodes_ = nullptr;
    quint32 index_ = 0;
};

// How far past a text's end the parser reads: a body with this much spare room after it
// is parsed where it is, any other is copied once.
inline constexpr qsizetype parserPadding = 64;

// A whole JSON text (RFC 8259, strict), parsed once. Anything that is not
// valid JSON fails here, including what no model reads, and so does an object
// that holds a key twice (after unescaping), whose meaning is not one reading.
class Document {
public:
    static Result<Document, DecodingError> parse(const QByteArray& bytes);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Value root() const { return Value(nodes_.data(), root_); }

private:
    struct Storage;
    Document();
    std::unique_ptr<Storage> storage_; // the padded text and the unescaped strings
    std::vector<Value::Node> nodes_;
    quint32 root_ = 0;
};

// Reads the members of one JSON object. The first failure is kept and every
// later read is a no-op, so a model reads all its fields and checks once.
// Required members fail when missing or null; optional ones are absent then.
class Reader {
public:
    Reader(Value value, Path path = {});

    bool ok() const { return !error_.has_value(); }
    const std::optional<DecodingError>& error() const { return error_; }
    const Path& path() const { return path_; }
    void fail(std::string_view key, const QString& message);
    void fail(const DecodingError& error) {
        if (!error_) error_ = error;
    }

    // The member as it stands (undefined when absent); nothing once the reader failed.
    Value value(std::string_view key) const { return ok() ? object_[key] : Value(); }
    bool contains(std::string_view key) const { return value(key).isPresent(); }
    // The member when present and not null; a missing required one fails.
    std::optional<Value> member(std::string_view key, bool required);

    QString string(std::string_view key) { return required(key, optionalString(key)); }
    std::optional<QString> optionalString(std::string_view key);
    // A string's UTF-8 as it stands in the document, for a reader that needs no copy.
    std::string_view text(std::string_view key) { return required(key, optionalText(key)); }
    std::optional<std::string_view> optionalText(std::string_view key);
    // Integers are whole JSON numbers in the signed 64-bit range, read exactly.
    qint64 integer(std::string_view key) { return required(key, optionalInteger(key)); }
    std::optional<qint64> optionalInteger(std::string_view key);
    bool boolean(std::string_view key) { return required(key, optionalBoolean(key)); }
    std::optional<bool> optionalBoolean(std::string_view key);
    // Money: a JSON number read from its own text, exactly.
    Decimal decimal(std::string_view key) { return required(key, optionalDecimal(key)); }
    std::optional<Decimal> optionalDecimal(std::string_view key);
    double number(std::string_view key) { return required(key, optionalNumber(key)); }
    std::optional<double> optionalNumber(std::string_view key);
    // A required list of strings.
    QStringList stringList(std::string_view key) { return list<QString, StringElement>(key); }

    // A nested model read by `Decoder::fromJson(Json::Value, const Json::Path&)`,
    // the model's own unless another is named.
    template <class T, class Decoder = T>
    T model(std::string_view key) {
        const auto v = member(key, true);
        return v ? take(Decoder::fromJson(*v, path_.child(key))) : T{};
    }
    template <class T, class Decoder = T>
    std::optional<T> optionalModel(std::string_view key) {
        const auto v = member(key, false);
        if (!v) return std::nullopt;
        auto result = Decoder::fromJson(*v, path_.child(key));
        if (!result.isSuccess()) {
            fail(result.error());
            return std::nullopt;
        }
        return std::move(result).value();
    }
    template <class T, class Decoder = T>
    QList<T> list(std::string_view key) {
        QList<T> out;
        const auto items = member(key, true);
        if (!items) return out;
        if (!items->isArray()) {
            fail(key, QStringLiteral("expected an array"));
            return out;
        }
        const Path base = path_.child(key);
        out.reserve(items->size());
        qsizetype i = 0;
        for (const Value item : *items) {
            out.append(take(Decoder::fromJson(item, base.index(i++))));
            if (!ok()) break;
        }
        return out;
    }
    template <class T>
    std::optional<QList<T>> optionalList(std::string_view key) {
        if (!contains(key)) return std::nullopt;
        auto out = list<T>(key);
        if (!ok()) return std::nullopt;
        return out;
    }

    // Reads each member into the field of a model that the table names, by the
    // field's type; the first failure in table order is the one kept.
    template <class T, class... M>
    void fields(T& into, const Field<T, M>&... table) {
        (read(table.key, into.*(table.member)), ...);
    }

    // Wraps the reader's outcome: the value when every read succeeded.
    template <class T>
    Result<T, DecodingError> finish(T value) const {
        if (error_) return Result<T, DecodingError>::failure(*error_);
        return Result<T, DecodingError>::success(std::move(value));
    }

private:
    struct StringElement {
        static Result<QString, DecodingError> fromJson(Value json, const Path& path);
    };
    // A member that `convert` turns into a T, or a failure naming what was expected.
    template <class T, class Convert>
    std::optional<T> typed(std::string_view key, const char* expected, Convert convert);
    template <class T>
    T required(std::string_view key, std::optional<T> value) {
        if (!value) {
            if (ok()) fail(key, QStringLiteral("required value is missing"));
            return T{};
        }
        return std::move(*value);
    }
    template <class T>
    T take(Result<T, DecodingError> result) {
        if (!result.isSuccess()) {
            fail(result.error());
            return T{};
        }
        return std::move(result).value();
    }

    void read(std::string_view key, QString& out) { out = string(key); }
    void read(std::string_view key, std::optional<QString>& out) { out = optionalString(key); }
    void read(std::string_view key, bool& out) { out = boolean(key); }
    void read(std::string_view key, std::optional<bool>& out) { out = optionalBoolean(key); }
    void read(std::string_view key, qint64& out) { out = integer(key); }
    void read(std::string_view key, std::optional<qint64>& out) { out = optionalInteger(key); }
    void read(std::string_view key, Decimal& out) { out = decimal(key); }
    void read(std::string_view key, std::optional<Decimal>& out) { out = optionalDecimal(key); }
    void read(std::string_view key, std::optional<double>& out) { out = optionalNumber(key); }
    void read(std::string_view key, QStringList& out) { out = stringList(key); }
    template <class T>
    void read(std::string_view key, QList<T>& out) {
        out = list<T>(key);
    }
    template <class T>
    void read(std::string_view key, std::optional<QList<T>>& out) {
        out = optionalList<T>(key);
    }
    template <class T>
    void read(std::string_view key, std::optional<T>& out) {
        out = optionalModel<T>(key);
    }
    template <class T>
    void read(std::string_view key, T& out) {
        out = model<T>(key);
    }

    Value object_;
    Path path_;
    std::optional<DecodingError> error_;
};

// A model whose members are all read by their types, from its field table.
template <class T, class... M>
Result<T, DecodingError> fromFields(Value json, const Path& path, const Field<T, M>&... table) {
    Reader reader(json, path);
    T value;
    reader.fields(value, table...);
    return reader.finish(std::move(value));
}

// What `Decoder::fromJson` gives: a model or the error that stopped it.
template <class Decoder>
using Decoded = decltype(Decoder::fromJson(std::declval<Value>(), std::declval<const Path&>()));

// One model from a whole body.
template <class Decoder>
Decoded<Decoder> decode(const QByteArray& body, const Path& path = {}) {
    auto document = Document::parse(body);
    if (!document.isSuccess()) return Decoded<Decoder>::failure(document.error());
    return Decoder::fromJson(document.value().root(), path);
}

// One model from a value built in code (tests, canned answers), through its exact text.
template <class Decoder>
Decoded<Decoder> decode(const QJsonValue& value, const Path& path = {}) {
    return decode<Decoder>(serialize(value), path);
}
template <class Decoder>
Decoded<Decoder> decode(const QJsonObject& value, const Path& path = {}) {
    return decode<Decoder>(serialize(value), path);
}

} // namespace Json
} // namespace QM::Core
