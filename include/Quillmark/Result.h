/*
 * Result holds one of two types, backed by std::variant<T, E>: index 0 is the value and index 1 is
 * the error. Nothing is the success payload when there is no data. The only way to build a Result
 * is success or failure, which choose the index explicitly, so this works even when T and E are
 * the same type.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <variant>

#include <QtGlobal>

namespace QM {

// The empty success value of a result that carries no data.
struct Nothing {
    // All Nothing values are equal, so equality of a Result<Nothing, E> depends only on which side
    // it holds and on the error.
    friend bool operator==(const Nothing&, const Nothing&) { return true; }
};

// A value or an error; never both, never neither. Public: a host's login provider
// answers with one.
template <class T, class E>
class Result {
public:
    using Value = T;
    using Error = E;

    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return storage_.index() == 1; }

    // Q_ASSERT checks only in debug builds. In other builds, std::get on the wrong index throws
    // std::bad_variant_access.
    const T& value() const& {
        Q_ASSERT(isSuccess());
        return std::get<0>(storage_);
    }
    T& value() & {
        Q_ASSERT(isSuccess());
        return std::get<0>(storage_);
    }
    T&& value() && {
        Q_ASSERT(isSuccess());
        return std::get<0>(std::move(storage_));
    }
    const E& error() const& {
        Q_ASSERT(isFailure());
        return std::get<1>(storage_);
    }
    E&& error() && {
        Q_ASSERT(isFailure());
        return std::get<1>(std::move(storage_));
    }

    const T* valueIfPresent() const { return std::get_if<0>(&storage_); }
    const E* errorIfPresent() const { return std::get_if<1>(&storage_); }

    // Applies f to a success and carries a failure's error over unchanged. For example, success(2)
    // with f = x*10 gives success(20), while failure("x") stays failure("x") under the new value
    // type.
    template <class F>
    auto map(F&& f) const -> Result<decltype(f(std::declval<const T&>())), E> {
        using U = decltype(f(std::declval<const T&>()));
        if (isSuccess()) return Result<U, E>::success(f(value()));
        return Result<U, E>::failure(error());
    }

    template <class F>
    auto mapError(F&& f) const -> Result<T, decltype(f(std::declval<const E&>()))> {
        using U = decltype(f(std::declval<const E&>()));
        if (isSuccess()) return Result<T, U>::success(value());
        return Result<T, U>::failure(f(error()));
    }

    // std::variant compares the index first, so success(1) and failure(1) of a Result<int, int>
    // are never equal.
    friend bool operator==(const Result& a, const Result& b) { return a.storage_ == b.storage_; }

private:
    template <std::size_t I, class V>
    Result(std::in_place_index_t<I> tag, V&& v) : storage_(tag, std::forward<V>(v)) {}

    std::variant<T, E> storage_;
};

} // namespace QM
