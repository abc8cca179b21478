#pragma once

#include <optional>

#include <QEventLoop>

#include <qcoro/qcorotask.h>

namespace QM::Test {

// Runs the event loop until the task ends and gives its value; unlike
// QCoro::waitFor the value need not be default-constructible (a Result is not).
template <class T>
T wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        out.emplace(co_await std::move(task));
        loop.quit();
    };
    auto running = run();
    if (!out) loop.exec();
    return std::move(*out);
}

inline void wait(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

template <class T>
T awaitTask(QCoro::Task<T>& task) {
    return wait(std::move(task));
}

template <class T>
T awaitTask(QCoro::Task<T>&& task) {
    return wait(std::move(task));
}

} // namespace QM::Test
