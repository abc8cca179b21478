#pragma once

#include <optional>
#include <type_traits>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include "API/Processor/ProcessorSale.h"
#include "Architecture/Namespace.h"
#include "Core/Decimal.h"
#include "Core/Log.h"
#include <Quillmark/Result.h>

// Text forms of action payloads: the case name with its payload, as the action logger and
// the analytics logs show them.
namespace QM::Architecture::Describe {

// Text may come from outside: quoted, escaped and cut, it cannot forge a line or a name.
inline QString value(const QString& text) { return Log::outside(text); }
inline QString value(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString value(int number) { return QString::number(number); }
inline QString value(const Decimal& decimal) { return decimal.toString(); }
inline QString value(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }
inline QString value(const QUrl& url) { return url.toString(); }
inline QString value(const Nothing&) { return QStringLiteral("Nothing()"); }
// The chip data of a card read never shows.
inline QString value(const ProcessorSale& sale) {
    return QStringLiteral("ProcessorSale(uuid: %1, transactionID: %2, emvData: %3)")
        .arg(value(sale.uuid), value(sale.transactionID),
             sale.emvData ? QStringLiteral("<redacted>") : QStringLiteral("nil"));
}

template <class T>
QString value(const std::optional<T>& optional);
template <class T>
QString value(const QList<T>& list);
template <class T, class E>
QString value(const Result<T, E>& result);

template <class T>
auto value(const T& model) -> decltype(model.description()) {
    return model.description();
}

// An enumeration, by the `description` beside its type.
template <class T>
requires std::is_enum_v<T> QString value(T item) { return description(item); }

template <class T>
QString value(const std::optional<T>& optional) {
    return optional ? value(*optional) : QStringLiteral("nil");
}

template <class T>
QString value(const QList<T>& list) {
    QStringList items;
    for (const auto& item : list) items << value(item);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template <class T, class E>
QString value(const Result<T, E>& result) {
    if (result.isSuccess()) return QStringLiteral("success(") + value(result.value()) + QLatin1Char(')');
    return QStringLiteral("failure(") + value(result.error()) + QLatin1Char(')');
}

// The case name of an action struct: its type's name with a lower-case first letter.
template <class A>
QString caseName() {
    QString name = QString::fromLatin1(A::typeName);
    if (!name.isEmpty()) name[0] = name[0].toLower();
    return name;
}

// "caseName" for a case without payload, "caseName(payload)" otherwise. A case whose payload
// needs its own form (a secret, several fields) gives it as `payloadDescription()`.
template <class A>
QString action(const A& action) {
    if constexpr (requires { action.payloadDescription(); }) {
        return caseName<A>() + QLatin1Char('(') + action.payloadDescription() + QLatin1Char(')');
    } else if constexpr (requires { action.payload(); }) {
        return caseName<A>() + QLatin1Char('(') + value(action.payload()) + QLatin1Char(')');
    } else {
        return caseName<A>();
    }
}

// "name(payload)".
template <class T>
QString withPayload(const char* name, const T& payload) {
    return QString::fromLatin1(name) + QLatin1Char('(') + value(payload) + QLatin1Char(')');
}

} // namespace QM::Architecture::Describe
