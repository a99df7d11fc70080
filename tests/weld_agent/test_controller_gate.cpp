// Turns on the controller connection: bounded waits, nesting, and callers
// before background work.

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

TEST(ControllerGate, WaitingCallersGoBeforeBackgroundWork)
{
    ControllerGate gate(3000ms);
    std::mutex orderLock;
    std::vector<std::string> order;
    auto record = [&](const char* who) {
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(who);
    };
    std::thread background, caller;
    {
        auto loopTurn = gate.enter(Priority::Background);
        ASSERT_TRUE(loopTurn);
        // The loop's next step queues first, the caller after it.
        background = std::thread([&] {
            if (auto turn = gate.enter(Priority::Background)) {
                record("background");
                std::this_thread::sleep_for(20ms);
            }
        });
        std::this_thread::sleep_for(100ms);
        caller = std::thread([&] {
            if (auto turn = gate.enter(Priority::Caller)) {
                record("caller");
                std::this_thread::sleep_for(20ms);
            }
        });
        std::this_thread::sleep_for(100ms);
    }
    background.join();
    caller.join();
    EXPECT_EQ(order, (std::vector<std::string>{"caller", "background"}));
}

} // namespace
