// Turns on the controller connection: bounded waits, nesting, and who goes
// first.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device/controller_gate.h"

namespace {

using namespace std::chrono_literals;
using Priority = ControllerGate::Priority;

TEST(ControllerGate, NestedTurnsShareTheOuterTurnAndItsDeadline)
{
    ControllerGate gate(300ms);
    std::optional<ControllerGate::Turn> outer(gate.enter());
    ASSERT_TRUE(*outer);
    std::this_thread::sleep_for(150ms);
    {
        // An operation calling another on the same thread: no waiting, and no
        // fresh budget either.
        auto inner = gate.enter(Priority::Background);
        EXPECT_TRUE(inner);
        EXPECT_LE(gate.remaining(), 160ms);
    }
    // The inner turn's end leaves the outer one held.
    std::thread([&] { EXPECT_FALSE(gate.enter()); }).join();
    outer.reset();
    std::thread([&] { EXPECT_TRUE(gate.enter()); }).join();
}

TEST(ControllerGate, AWaiterGivesUpAtItsDeadlineAndHoldsNoTime)
{
    ControllerGate gate(200ms);
    auto held = gate.enter();
    ASSERT_TRUE(held);
    std::thread other([&] {
        const auto start = std::chrono::steady_clock::now();
        auto turn = gate.enter();
        EXPECT_FALSE(turn);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
        // Without a turn there is no time to spend on the controller.
        EXPECT_EQ(gate.remaining(), 0ms);
    });
    other.join();
}

// Whoever queued first: the end's switch-off goes before waiting callers,
// and they before the loop's background work.
TEST(ControllerGate, TheEndGoesFirstThenCallersThenBackgroundWork)
{
    ControllerGate gate(3000ms);
    std::mutex orderLock;
    std::vector<std::string> order;
    std::vector<std::thread> waiters;
    {
        auto loopTurn = gate.enter(Priority::Background);
        ASSERT_TRUE(loopTurn);
        // They queue in the order of this list, lowest priority first.
        const std::pair<const char*, Priority> queue[] = {
            {"background", Priority::Background},
            {"caller", Priority::Caller},
            {"ending", Priority::Ending},
        };
        for (const auto& [who, priority] : queue) {
            waiters.emplace_back([&, who = who, priority = priority] {
                if (auto turn = gate.enter(priority)) {
                    std::lock_guard<std::mutex> lock(orderLock);
                    order.push_back(who);
                }
            });
            std::this_thread::sleep_for(100ms);
        }
    }
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"ending", "caller", "background"}));
}

} // namespace
