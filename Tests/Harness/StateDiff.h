#pragma once

#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

namespace QM::Test {

// One named field of a domain's state, for the test store's failure message.
template <class S, class T>
struct Field {
    const char* name;
    T S::*member;
};

template <class S, class T>
constexpr Field<S, T> field(const char* name, T S::*member) {
    return {name, member};
}

// A domain's state field by field: a test's specialization gives `static auto list()`, a tuple
// of `field("name", &State::name)`. Without one the message says only that the state differs.
template <class S>
struct StateFields;

// How a domain's actions read in a failure message: a test's specialization gives
// `static QString of(const A&)`.
template <class A>
struct ActionText;

// The text a failure message shows for a value: its description, its name, or its debug form.
template <class T>
QString text(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return QLatin1Char('"') + value + QLatin1Char('"');
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (requires { value.description(); }) {
        return value.description();
    } else if constexpr (requires { description(value); }) {
        return description(value);
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value ? text(*value) : QStringLiteral("nil");
    } else if constexpr (requires {
                             value.isEmpty();
                             value.begin();
                         }) {
        QStringList items;
        for (const auto& item : value) items << text(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (requires {
                             value.isSuccess();
                             value.value();
                             value.error();
                         }) {
        return value.isSuccess() ? QStringLiteral("success(%1)").arg(text(value.value()))
                                 : QStringLiteral("failure(%1)").arg(text(value.error()));
    } else if constexpr (requires(QDebug debug) { debug << value; }) {
        QString out;
        QDebug(&out).nospace().noquote() << value;
        return out;
    } else {
        return QStringLiteral("(a value without a text form)");
    }
}

// "name: expected …, actual …" for each field that differs.
template <class S>
QStringList differences(const S& expected, const S& actual) {
    QStringList lines;
    if constexpr (requires { StateFields<S>::list(); }) {
        std::apply(
            [&](const auto&... fields) {
                (
                    [&](const auto& f) {
                        const auto& want = expected.*(f.member);
                        const auto& got = actual.*(f.member);
                        if (!(want == got))
                            lines << QStringLiteral("  %1: expected %2, actual %3")
                                         .arg(QString::fromLatin1(f.name), text(want), text(got));
                    }(fields),
                    ...);
            },
            StateFields<S>::list());
        if (lines.isEmpty()) lines << QStringLiteral("  (a field missing from the state's field list differs)");
    } else {
        lines << QStringLiteral("  (this state has no field list)");
    }
    return lines;
}

} // namespace QM::Test
