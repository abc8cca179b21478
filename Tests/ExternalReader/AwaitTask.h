#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

namespace QM::Test {

// Runs the event loop until the task ends; its value need not be default-constructible.
template <class T>
T awaitTask(QCoro::Task<T>& task) {
    std::optional<T> value;
    auto runner = [](QCoro::Task<T>& inner, std::optional<T>& out) -> QCoro::Task<> { out.emplace(co_await inner); }(task, value);
    QCoro::waitFor(runner);
    return std::move(*value);
}

template <class T>
T awaitTask(QCoro::Task<T>&& task) {
    return awaitTask(task);
}

} // namespace QM::Test
