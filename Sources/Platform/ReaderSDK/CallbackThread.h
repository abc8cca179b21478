/*
 * Declares a worker thread with a time-ordered queue; each instance owns its thread, so copying is
 * deleted.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Namespace.h"

namespace QM::Platform::ReaderSDK {

// The SDK's own thread: runs posted work in due-time order, off the caller's thread.
class CallbackThread {
public:
    using Clock = std::chrono::steady_clock;

    CallbackThread();
    ~CallbackThread();

    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    void post(std::chrono::milliseconds delay, std::function<void()> work);

private:
    struct Item {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> work;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Item> items_;
    // Grows with each post, so items that share a due time run first in, first out.
    std::uint64_t nextOrder_ = 0;
    bool stopping_ = false;
    // Declared last, so the thread starts only after the mutex, condition variable, queue and flag
    // it reads have been constructed.
    std::thread thread_;
};

} // namespace QM::Platform::ReaderSDK
