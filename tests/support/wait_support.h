#pragma once

// Waiting in tests for something that another thread or process does.

#include <chrono>
#include <thread>

namespace test_support {

// How long a test waits for a run it expects to end: a program that asks
// weld_agent something at every controller cycle takes many times its
// usual wall time on a loaded machine with the sanitizers, and one that
// ends sooner is waited for no longer.
constexpr std::chrono::seconds kRunEndWait{240};

// How many times its own time a bound of the system under test gets when
// the sanitizers slow every process of the test down (several times, more
// on a busy machine): a test judges the bound the product states in the
// build users get, and this many times it in the sanitized one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizedSlowdown = 4;
#else
constexpr int kSanitizedSlowdown = 1;
#endif

constexpr std::chrono::milliseconds asBuilt(std::chrono::milliseconds bound)
{
    return bound * kSanitizedSlowdown;
}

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
