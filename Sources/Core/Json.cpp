#include "Core/Json.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <cmath>

#include <QJsonDocument>
#include <QStringList>

#include <simdjson.h>

#include "Core/JsonDecimalMarker.h"
#include "Core/Log.h"
#include "Core/Namespace.h"

namespace QM::Core::Json {

namespace {

namespace od = simdjson::ondemand;
using Node = Value::Node;

// Whether the tree holds a decimal anywhere.
bool holdsDecimal(const QJsonValue& value) {
    if (JsonDecimalMarker::textOf(value)) return true;
    if (value.isArray()) {
        for (const QJsonValue item : value.toArray())
            if (holdsDecimal(item)) return true;
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (holdsDecimal(it.value())) return true;
    }
    return false;
}

QByteArray compact(const QJsonValue& tree) {
    const QJsonDocument document = tree.isObject() ? QJsonDocument(tree.toObject()) : QJsonDocument(tree.toArray());
    return document.toJson(QJsonDocument::Compact);
}

// A string, a number, a boolean or null as Qt writes it (its escapes, its number forms).
void writeScalar(QByteArray& out, const QJsonValue& value) {
    const QByteArray text = compact(QJsonArray{value});
    out.append(text.constData() + 1, text.size() - 2);
}

// The tree as Qt writes it, compact and with keys in the same order, but each decimal as its
// exact number text: containers are walked here and every other value is written by Qt, each
// once, so that the cost is linear whatever the texts hold.
void writeTo(QByteArray& out, const QJsonValue& value) {
    if (const auto decimal = JsonDecimalMarker::textOf(value)) {
        out.append(decimal->toLatin1());
    } else if (value.isArray()) {
        out.append('[');
        bool first = true;
        for (const QJsonValue item : value.toArray()) {
            if (!std::exchange(first, false)) out.append(',');
            writeTo(out, item);
        }
        out.append(']');
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        out.append('{');
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin()) out.append(',');
            writeScalar(out, it.key());
            out.append(':');
            writeTo(out, it.value());
        }
        out.append('}');
    } else {
        writeScalar(out, value);
    }
}

// An object or an array that is not itself a decimal; Qt writes a tree without one whole.
QByteArray write(const QJsonValue& tree) {
    if (!holdsDecimal(tree)) return compact(tree);
    QByteArray out;
    writeTo(out, tree);
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number grammar of RFC 8259; the parser only looks at a number's first
// character, so the rest is checked here.
bool isJsonNumber(std::string_view text) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    const size_t whole = i;
    const size_t wholeDigits = digits();
    if (wholeDigits == 0 || (wholeDigits > 1 && text[whole] == '0')) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

std::string_view trimmedToken(std::string_view token) {
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

constexpr size_t maxDepth = simdjson::DEFAULT_MAX_DEPTH;

using Rooms = std::vector<std::unique_ptr<char[]>>;

// Walks every value of the document once, checking each and laying it out as
// nodes; nothing is skipped, so nothing goes unchecked.
class Builder {
public:
    // A string without escapes is read where it stands in the text, which the document keeps;
    // only an escaped one is unescaped, into rooms of the document's own.
    Builder(std::vector<Node>& nodes, Rooms& rooms, const od::parser& parser, std::string_view text)
        : nodes_(nodes), rooms_(rooms), parser_(parser), text_(text) {}

    simdjson::error_code error = simdjson::SUCCESS;
    // A key that an object holds twice: which of its values counts is anyone's guess, so such
    // a text is not read at all (a repeated status could otherwise read as paid).
    std::optional<std::string_view> duplicateKey;

    bool value(od::value v) {
        od::json_type type;
        if (!check(v.type().get(type))) return false;
        switch (type) {
        case od::json_type::object: return object(v);
        case od::json_type::array: return array(v);
        case od::json_type::string: {
            od::raw_json_string raw;
            std::string_view text;
            if (!check(v.get_raw_json_string().get(raw)) || !check(string(raw, text))) return false;
            push(Value::Type::string, text);
            return true;
        }
        case od::json_type::number: {
            const std::string_view text = trimmedToken(v.raw_json_token());
            if (!isJsonNumber(text)) return check(simdjson::NUMBER_ERROR);
            push(Value::Type::number, text);
            return true;
        }
        case od::json_type::boolean: {
            bool flag = false;
            if (!check(v.get_bool().get(flag))) return false;
            push(Value::Type::boolean, {}).flag = flag;
            return true;
        }
        case od::json_type::null: {
            bool isNull = false;
            if (!check(v.is_null().get(isNull))) return false;
            if (!isNull) return check(simdjson::N_ATOM_ERROR);
            push(Value::Type::null, {});
            return true;
        }
        }
        return check(simdjson::TAPE_ERROR);
    }

private:
    bool check(simdjson::error_code code) {
        if (code != simdjson::SUCCESS && error == simdjson::SUCCESS) error = code;
        return error == simdjson::SUCCESS;
    }

    simdjson::error_code string(od::raw_json_string raw, std::string_view& out) {
        const char* start = raw.raw();
        const char* end = text_.data() + text_.size();
        const char* quote = static_cast<const char*>(std::memchr(start, '"', size_t(end - start)));
        if (!quote) return simdjson::STRING_ERROR;
        if (!std::memchr(start, '\\', size_t(quote - start))) {
            out = {start, size_t(quote - start)};
            return simdjson::SUCCESS;
        }
        // The closing quote is the first one after an even run of backslashes.
        const auto escaped = [start](const char* q) {
            size_t run = 0;
            while (q - run > start && q[-1 - std::ptrdiff_t(run)] == '\\') ++run;
            return run % 2 == 1;
        };
        while (escaped(quote)) {
            quote = static_cast<const char*>(std::memchr(quote + 1, '"', size_t(end - quote - 1)));
            if (!quote) return simdjson::STRING_ERROR;
        }
        // Unescaped text is never longer than its source; the parser writes in whole blocks past it.
        const size_t room = size_t(quote - start) + simdjson::SIMDJSON_PADDING;
        if (room > left_) {
            left_ = std::max(room, std::min(text_.size() + simdjson::SIMDJSON_PADDING, kRoomSize));
            at_ = rooms_.emplace_back(std::make_unique_for_overwrite<char[]>(left_)).get();
        }
        auto* dst = reinterpret_cast<uint8_t*>(at_);
        if (const auto code = parser_.unescape(raw, dst).get(out); code != simdjson::SUCCESS) return code;
        left_ -= size_t(reinterpret_cast<char*>(dst) - at_);
        at_ = reinterpret_cast<char*>(dst);
        return simdjson::SUCCESS;
    }

    Node& push(Value::Type type, std::string_view text) {
        nodes_.push_back(Node{text.data(), quint32(text.size()), quint32(nodes_.size() + 1), type, false});
        return nodes_.back();
    }

    // Nesting is bounded as the validating parser bounds it: a container with contents
    // may not sit deeper than its limit. Each level is a frame of this walk's stack.
    struct Level {
        explicit Level(size_t& depth) : depth_(depth) { ++depth_; }
        ~Level() { --depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        size_t& depth_;
    };
    bool tooDeep() const { return depth_ >= maxDepth; }

    bool object(od::value v) {
        const Level level(depth_);
        od::object object;
        if (!check(v.get_object().get(object))) return false;
        const size_t at = nodes_.size();
        push(Value::Type::object, {});
        const size_t firstKey = keys_.size();
        quint32 members = 0;
        for (auto member : object) {
            if (tooDeep()) return check(simdjson::DEPTH_ERROR);
            od::field field;
            if (!check(std::move(member).get(field))) return false;
            std::string_view key;
            if (!check(string(field.key(), key))) return false;
            push(Value::Type::string, key);
            keys_.push_back(key);
            if (!value(field.value())) return false;
            ++members;
        }
        if (!keysAreUnique(firstKey)) return false;
        keys_.resize(firstKey);
        close(at, members);
        return true;
    }

    // The keys of the object being closed, which lie at the top of the stack from `first` on:
    // a few are compared pairwise, more are sorted, so that the check never costs more than
    // n log n comparisons however many keys the object has.
    bool keysAreUnique(size_t first) {
        const auto begin = keys_.begin() + std::ptrdiff_t(first);
        const auto end = keys_.end();
        const auto found = [this](std::string_view key) {
            duplicateKey = key;
            return check(simdjson::TAPE_ERROR);
        };
        if (end - begin <= 16) {
            for (auto i = begin; i != end; ++i)
                for (auto j = i + 1; j != end; ++j)
                    if (*i == *j) return found(*i);
            return true;
        }
        std::sort(begin, end);
        if (const auto twice = std::adjacent_find(begin, end); twice != end) return found(*twice);
        return true;
    }

    bool array(od::value v) {
        const Level level(depth_);
        od::array array;
        if (!check(v.get_array().get(array))) return false;
        const size_t at = nodes_.size();
        push(Value::Type::array, {});
        quint32 elements = 0;
        for (auto element : array) {
            if (tooDeep()) return check(simdjson::DEPTH_ERROR);
            od::value item;
            if (!check(std::move(element).get(item))) return false;
            if (!value(item)) return false;
            ++elements;
        }
        close(at, elements);
        return true;
    }

    void close(size_t at, quint32 children) {
        nodes_[at].length = children;
        nodes_[at].next = quint32(nodes_.size());
    }

    static constexpr size_t kRoomSize = size_t(64) << 10;

    std::vector<Node>& nodes_;
    std::vector<std::string_view> keys_; // the keys of every object still open, outermost first
    Rooms& rooms_;
    const od::parser& parser_;
    std::string_view text_;
    char* at_ = nullptr;
    size_t left_ = 0;
    size_t depth_ = 0;
};

// A whole number in the signed 64-bit range, from its exact text ("12", "1.0", "3e2").
std::optional<qint64> integerFrom(std::string_view text) {
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (!digits.empty() && digits.size() <= 18 && std::all_of(digits.begin(), digits.end(), isDigit)) {
        qint64 value = 0;
        for (char c : digits) value = value * 10 + (c - '0');
        return negative ? -value : value;
    }
    const auto value = Decimal::fromJsonNumber(text);
    if (!value || value->rounded(0, Decimal::Rounding::down) != *value) return std::nullopt;
    if (*value < Decimal(std::numeric_limits<long long>::min()) ||
        *value > Decimal(std::numeric_limits<long long>::max()))
        return std::nullopt;
    return value->toInteger();
}

static_assert(std::size_t(parserPadding) == simdjson::SIMDJSON_PADDING);

// The parser is given one level more than the walk allows, so that an empty container at
// the limit, which is valid, is still opened within the parser's own bound. Its first
// buffers are sized for the text at hand, so it does not allocate them again for it.
simdjson::error_code makeRoomForDepth(od::parser& parser, size_t textSize) {
    if (parser.max_depth() > maxDepth) return simdjson::SUCCESS;
    return parser.allocate(textSize, maxDepth + 1);
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

DecodingError malformed(const QString& detail) {
    return DecodingError{QString(), QStringLiteral("malformed JSON") + detail};
}

} // namespace

QByteArray serialize(const QJsonValue& value) {
    if (const auto decimal = JsonDecimalMarker::textOf(value)) return decimal->toLatin1();
    if (value.isObject() || value.isArray()) return write(value);
    // Scalars: wrap in an array and strip the brackets.
    QByteArray text = write(QJsonArray{value});
    return text.mid(1, text.size() - 2);
}

QByteArray serialize(const QJsonObject& object) { return write(object); }

QByteArray serialize(const QJsonArray& array) { return serialize(QJsonValue(array)); }

Path Path::child(std::string_view key) const {
    Path p;
    p.parent_ = this;
    p.key_ = key;
    return p;
}

Path Path::index(qsizetype index) const {
    Path p;
    p.parent_ = this;
    p.index_ = index;
    return p;
}

QString Path::toString() const {
    if (!parent_) return root_;
    QString text = parent_->toString();
    if (index_ >= 0) return text + QStringLiteral("[%1]").arg(index_);
    if (!text.isEmpty()) text += QLatin1Char('.');
    return text + QString::fromUtf8(key_.data(), qsizetype(key_.size()));
}

std::string_view Value::text() const {
    const Type t = type();
    if (t != Type::string && t != Type::number) return {};
    return {nodes_[index_].text, nodes_[index_].length};
}

QString Value::toString() const {
    const std::string_view t = text();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

Value Value::operator[](std::string_view key) const {
    if (!isObject()) return {};
    const quint32 end = nodes_[index_].next;
    for (quint32 k = index_ + 1; k < end; k = nodes_[k + 1].next) {
        if (std::string_view(nodes_[k].text, nodes_[k].length) == key) return Value(nodes_, k + 1);
    }
    return {};
}

struct Document::Storage {
    QByteArray bytes; // kept when its spare room serves as the parser's padding
    simdjson::padded_string padded;
    std::vector<std::unique_ptr<char[]>> escaped; // the strings and keys that had escapes, unescaped
};

namespace {

// A parser keeps its buffers, sized for the largest text it read: one per thread serves every
// ordinary body without allocating them again; a larger text gets a parser of its own, whose
// memory goes with it. A document keeps nothing of the parser once parsed.
constexpr size_t kSharedParserCapacity = size_t(1) << 20;

} // namespace

Document::Document() : storage_(std::make_unique<Storage>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Result<Document, DecodingError> Document::parse(const QByteArray& bytes) {
    using R = Result<Document, DecodingError>;
    std::string_view text(bytes.constData(), size_t(bytes.size()));
    // A byte order mark may lead a JSON text; it is not part of the value (RFC 8259, 8.1).
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    if (text.size() >= std::numeric_limits<quint32>::max() / 2)
        return R::failure(malformed(QStringLiteral(": too large")));

    Document doc;
    Storage& s = *doc.storage_;
    // The parser reads a little past the end: a body with that much of its own room after
    // its last byte is read where it is, any other is copied once. Only the room at the end
    // counts: a front-trimmed array's free space lies before its data, and raw data has none.
    s.bytes = bytes;
    const size_t spare = size_t(s.bytes.data_ptr().freeSpaceAtEnd());
    simdjson::padded_string_view input;
    if (spare >= simdjson::SIMDJSON_PADDING) {
        input = simdjson::padded_string_view(text.data(), text.size(), text.size() + spare);
    } else {
        s.bytes.clear();
        s.padded = simdjson::padded_string(text.data(), text.size());
        input = simdjson::padded_string_view(s.padded.data(), s.padded.size(),
                                             s.padded.size() + simdjson::SIMDJSON_PADDING);
    }

    std::optional<od::parser> ownParser;
    od::parser* parser = nullptr;
    if (text.size() <= kSharedParserCapacity) {
        thread_local od::parser shared;
        parser = &shared;
    } else {
        parser = &ownParser.emplace();
    }
    od::document document;

    bool iterating = false;
    const auto failure = [&](simdjson::error_code code) {
        const char* at = nullptr;
        if (iterating && document.current_location().get(at) == simdjson::SUCCESS && at >= input.data()) {
            return R::failure(malformed(QStringLiteral(" at offset %1: %2")
                                            .arg(qsizetype(at - input.data()))
                                            .arg(QString::fromUtf8(simdjson::error_message(code)))));
        }
        return R::failure(malformed(QStringLiteral(": ") + QString::fromUtf8(simdjson::error_message(code))));
    };

    // The parser reads a lone scalar only through the document's own calls;
    // it is rare enough on the wire to read it as the one element of an array.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return R::failure(malformed(QStringLiteral(": no value")));
    if (text[first] != '{' && text[first] != '[') {
        const QByteArray wrapped = '[' + QByteArray(text.data(), qsizetype(text.size())) + ']';
        auto inner = parse(wrapped);
        if (!inner.isSuccess()) return inner;
        const Value element = *inner.value().root().begin();
        if (inner.value().root().size() != 1) return R::failure(malformed(QStringLiteral(": not one value")));
        inner.value().root_ = element.index_;
        return inner;
    }

    if (const auto code = makeRoomForDepth(*parser, text.size()); code != simdjson::SUCCESS) return failure(code);
    if (const auto code = parser->iterate(input).get(document); code != simdjson::SUCCESS) return failure(code);
    iterating = true;
    doc.nodes_.reserve(text.size() / 8 + 1);
    Builder builder(doc.nodes_, s.escaped, *parser, std::string_view(input.data(), input.size()));
    od::value root;
    if (const auto code = document.get_value().get(root); code != simdjson::SUCCESS) return failure(code);
    if (!builder.value(root)) {
        if (builder.duplicateKey) {
            const std::string_view key = *builder.duplicateKey;
            return R::failure(malformed(QStringLiteral(": duplicate key ") +
                                        Log::outside(QString::fromUtf8(key.data(), qsizetype(key.size())), 64)));
        }
        return failure(builder.error);
    }
    // Anything after the value is not JSON.
    const char* after = nullptr;
    if (document.current_location().get(after) == simdjson::SUCCESS) return failure(simdjson::TAPE_ERROR);
    return R::success(std::move(doc));
}

Reader::Reader(Value value, Path path) : object_(value), path_(std::move(path)) {
    if (!value.isObject()) error_ = DecodingError{path_.toString(), QStringLiteral("expected an object")};
}

void Reader::fail(std::string_view key, const QString& message) {
    if (!error_) error_ = DecodingError{path_.child(key).toString(), message};
}

std::optional<Value> Reader::member(std::string_view key, bool required) {
    if (!ok()) return std::nullopt;
    const Value v = object_[key];
    if (!v.isPresent()) {
        if (required) fail(key, QStringLiteral("required value is missing"));
        return std::nullopt;
    }
    return v;
}

template <class T, class Convert>
std::optional<T> Reader::typed(std::string_view key, const char* expected, Convert convert) {
    const auto v = member(key, false);
    if (!v) return std::nullopt;
    std::optional<T> value = convert(*v);
    if (!value) fail(key, QStringLiteral("expected ") + QLatin1String(expected));
    return value;
}

std::optional<std::string_view> Reader::optionalText(std::string_view key) {
    return typed<std::string_view>(key, "a string",
                                   [](Value v) { return v.isString() ? std::optional(v.text()) : std::nullopt; });
}

std::optional<QString> Reader::optionalString(std::string_view key) {
    const auto text = optionalText(key);
    if (!text) return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

std::optional<qint64> Reader::optionalInteger(std::string_view key) {
    return typed<qint64>(key, "an integer",
                         [](Value v) { return v.isNumber() ? integerFrom(v.text()) : std::nullopt; });
}

std::optional<bool> Reader::optionalBoolean(std::string_view key) {
    return typed<bool>(key, "a boolean", [](Value v) { return v.isBool() ? std::optional(v.toBool()) : std::nullopt; });
}

std::optional<Decimal> Reader::optionalDecimal(std::string_view key) {
    return typed<Decimal>(key, "a number",
                          [](Value v) { return v.isNumber() ? Decimal::fromJsonNumber(v.text()) : std::nullopt; });
}

std::optional<double> Reader::optionalNumber(std::string_view key) {
    return typed<double>(key, "a number", [](Value v) -> std::optional<double> {
        double value = 0;
        const std::string_view text = v.text();
        if (!v.isNumber() || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
            return std::nullopt;
        return value;
    });
}

Result<QString, DecodingError> Reader::StringElement::fromJson(Value json, const Path& path) {
    if (!json.isString())
        return Result<QString, DecodingError>::failure({path.toString(), QStringLiteral("expected a string")});
    return Result<QString, DecodingError>::success(json.toString());
}

} // namespace QM::Core::Json
