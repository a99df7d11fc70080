#pragma once

// Waiting in tests for something that another thread or process does.

#include <chrono>
#include <thread>

namespace test_support {

// Asks `done` until it holds (true) or `timeout` has passed (false). Between
// two questions `idle` runs: a short sleep by default; tests with a Qt event
// loop pass one that processes events, so that the awaited signal can come.
template <typename Done, typename Idle>
bool waitUntil(Done&& done, std::chrono::milliseconds timeout, Idle&& idle)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        idle();
    }
    return true;
}

template <typename Done>
bool waitUntil(Done&& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return waitUntil(
        std::forward<Done>(done), timeout, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

} // namespace test_support
