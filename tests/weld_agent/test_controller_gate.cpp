// Turns on the controller connection: bounded waits, nesting, and who goes
// first.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "device/controller_gate.h"
#include "support/wait_support.h"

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

// Whoever queued first: the end goes before a switch-off, a switch-off
// before waiting callers (a program's commands, the installation screen's
// readings), they in the order they came, and they before the loop's
// background work.
TEST(ControllerGate, TheEndGoesFirstThenSwitchOffsThenCallersInTheirOrderThenBackgroundWork)
{
    // Time enough for every waiter to queue however busy the machine: the
    // turns follow each other as soon as the loop's ends.
    ControllerGate gate(60s);
    std::mutex orderLock;
    std::vector<std::string> order;
    std::vector<std::thread> waiters;
    {
        auto loopTurn = gate.enter(Priority::Background);
        ASSERT_TRUE(loopTurn);
        // They queue in the order of this list, lowest priority first, each
        // once the one before waits (the callers' order is the order they
        // took their places in).
        const std::pair<const char*, Priority> queue[] = {
            {"first caller", Priority::Caller},
            {"background", Priority::Background},
            {"second caller", Priority::Caller},
            {"switch-off", Priority::SwitchOff},
            {"ending", Priority::Ending},
        };
        for (const auto& [who, priority] : queue) {
            const std::size_t waiting = gate.waiting();
            waiters.emplace_back([&, who = who, priority = priority] {
                if (auto turn = gate.enter(priority)) {
                    std::lock_guard<std::mutex> lock(orderLock);
                    order.push_back(who);
                }
            });
            EXPECT_TRUE(test_support::waitUntil([&] { return gate.waiting() == waiting + 1; }, 60s)) << who;
        }
    }
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(order, (std::vector<std::string>{"ending", "switch-off", "first caller", "second caller", "background"}));
}

// Callers that come back at once for their next turn (pollers of the arc
// beside a slow controller) never overtake one that waits: callers have
// their turns in the order they came, a reading of the current too. Before,
// whoever woke first went, and a reading went after every caller: beside
// eight pollers it waited its whole time.
TEST(ControllerGate, CallersHaveTheirTurnsInTheOrderTheyCame)
{
    ControllerGate gate(3000ms);
    std::mutex orderLock;
    std::vector<std::string> order;
    const auto takeTurns = [&](const std::string& who, int turns) {
        for (int i = 0; i < turns; ++i) {
            if (auto turn = gate.enter()) {
                std::lock_guard<std::mutex> lock(orderLock);
                order.push_back(who);
            }
        }
    };
    const std::vector<std::pair<std::string, int>> queue
        = {{"poller 1", 2}, {"poller 2", 2}, {"poller 3", 2}, {"reading", 1}, {"command", 1}, {"poller 4", 2}};
    std::vector<std::thread> callers;
    {
        auto held = gate.enter();
        ASSERT_TRUE(held);
        for (const auto& [who, turns] : queue) {
            callers.emplace_back(takeTurns, who, turns);
            ASSERT_TRUE(test_support::waitUntil([&] { return gate.callersWaiting() == callers.size(); }));
        }
    }
    for (auto& caller : callers)
        caller.join();
    ASSERT_EQ(order.size(), 10u);
    // Then the pollers' second turns, in the order they came back.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
        (std::vector<std::string>{"poller 1", "poller 2", "poller 3", "reading", "command", "poller 4"}));
}

// Each waiter is woken alone, so one that leaves without its turn (its time
// up, or its reading answered by another's request) must hand the turn on:
// the callers behind it have their turns, in their order, as soon as the
// holder leaves, long before their own time is up.
TEST(ControllerGate, AWaiterThatLeavesWithoutItsTurnHandsItOn)
{
    struct Case
    {
        const char* name;
        Priority priority;
        // Its reading is answered; else its time runs out while it waits.
        bool answered;
        // Answered as the holder leaves, before anyone wakes it for that.
        bool answeredAsTheTurnComesFree;
    };
    const Case cases[] = {
        {"the first caller's time runs out", Priority::Caller, false, false},
        {"a switch-off's time runs out", Priority::SwitchOff, false, false},
        {"the end's time runs out", Priority::Ending, false, false},
        {"the first caller's reading is answered", Priority::Caller, true, false},
        {"the first caller's reading is answered as the turn comes free", Priority::Caller, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerGate gate(60s);
        std::mutex orderLock;
        std::vector<std::string> order;
        const auto note = [&](const std::string& who) {
            std::lock_guard<std::mutex> lock(orderLock);
            order.push_back(who);
        };
        std::atomic<bool> answered{false};
        const std::function<bool()> isAnswered = [&] { return answered.load(); };
        std::atomic<bool> left{false};
        std::optional<ControllerGate::Turn> holder(gate.enter(Priority::Background));
        ASSERT_TRUE(*holder);
        std::vector<std::thread> waiters;
        waiters.emplace_back([&] {
            auto turn = c.answered ? gate.enterUnless(isAnswered) : gate.enter(c.priority, 1000ms);
            if (turn)
                note("the one that leaves");
            left = true;
        });
        // Queued one after the other; the one that leaves counts as there
        // once it has left.
        const auto queued = [&](std::size_t count) {
            return test_support::waitUntil([&] { return gate.waiting() + (left ? 1u : 0u) == count; });
        };
        ASSERT_TRUE(queued(1));
        for (const char* who : {"first caller behind", "second caller behind"}) {
            waiters.emplace_back([&, who] {
                if (auto turn = gate.enter())
                    note(who);
            });
            ASSERT_TRUE(queued(waiters.size()));
        }
        if (c.answered)
            answered = true;
        if (!c.answeredAsTheTurnComesFree) {
            if (c.answered)
                gate.wake();
            ASSERT_TRUE(test_support::waitUntil([&] { return left.load(); }, 30s));
        }
        const auto released = std::chrono::steady_clock::now();
        holder.reset();
        for (auto& waiter : waiters)
            waiter.join();
        EXPECT_LT(std::chrono::steady_clock::now() - released, 30s) << "a waiter was never woken";
        EXPECT_EQ(order, (std::vector<std::string>{"first caller behind", "second caller behind"}));
    }
}

// Callers that keep coming, one always waiting while another is served (an
// installation screen's readings that give up after 2 s and ask again,
// beside a slow controller), would keep the loop's background work (its
// login, its registration of the welder's signals) out for as long as they
// came: once it has waited a whole request time-out it goes before those
// that came after it, with the whole time for its request. Before, it gave
// up at its deadline, every time.
TEST(ControllerGate, BackgroundWorkThatHasWaitedARequestTimeGoesBeforeCallersThatKeepComing)
{
    ControllerGate gate(300ms);
    std::atomic<bool> calling{true};
    std::vector<std::thread> callers;
    for (int i = 0; i < 2; ++i) {
        callers.emplace_back([&] {
            while (calling) {
                if (auto turn = gate.enter())
                    std::this_thread::sleep_for(50ms);
            }
        });
    }
    std::this_thread::sleep_for(100ms);
    std::optional<std::chrono::milliseconds> left;
    {
        auto turn = gate.enter(Priority::Background);
        if (turn)
            left = gate.remaining();
    }
    calling = false;
    for (auto& caller : callers)
        caller.join();
    ASSERT_TRUE(left) << "the background work never had its turn";
    EXPECT_GT(*left, 200ms);
}

// Work of many requests that switches nothing on (a move of the welder's
// signals) lets a waiting switch-off in between two of its requests, and
// nobody else; a command's turn does not, since an off asked for after it
// must not land before its write.
TEST(ControllerGate, OnlyATurnThatLendsLetsAWaitingSwitchOffInBetween)
{
    for (const bool lends : {true, false}) {
        SCOPED_TRACE(lends ? "a move's turn" : "a command's turn");
        ControllerGate gate(3000ms);
        std::mutex orderLock;
        std::vector<std::string> order;
        const auto note = [&](const char* who) {
            std::lock_guard<std::mutex> lock(orderLock);
            order.push_back(who);
        };
        const auto noted = [&] {
            std::lock_guard<std::mutex> lock(orderLock);
            return order;
        };
        std::optional<ControllerGate::Turn> holder(gate.enter(
            Priority::Background, 3000ms, lends ? ControllerGate::Lending::ToSwitchOffs : ControllerGate::Lending::None));
        ASSERT_TRUE(*holder);
        std::vector<std::thread> waiters;
        for (const auto& [who, priority] :
            {std::pair<const char*, Priority>{"caller", Priority::Caller}, {"switch-off", Priority::SwitchOff}}) {
            waiters.emplace_back([&, who = who, priority = priority] {
                if (auto turn = gate.enter(priority))
                    note(who);
            });
        }
        EXPECT_TRUE(test_support::waitUntil([&] { return gate.waiting() == 2; }));
        // Between two of the holder's requests, again until the switch-off
        // has come and gone.
        if (lends) {
            EXPECT_TRUE(test_support::waitUntil([&] {
                gate.letSwitchOffsIn();
                return !noted().empty();
            }));
        } else {
            gate.letSwitchOffsIn();
        }
        EXPECT_GT(gate.remaining(), 0ms) << "the holder has its turn back";
        note("holder");
        holder.reset();
        for (auto& waiter : waiters)
            waiter.join();
        EXPECT_EQ(noted(), lends ? (std::vector<std::string>{"switch-off", "holder", "caller"})
                                 : (std::vector<std::string>{"holder", "switch-off", "caller"}));
    }
}

// A lending turn's caller is owed its answer within the turn's time: once
// that is up, the turn comes back after the switch-off that has it then,
// however many switch-offs keep coming (the switch-off worker takes a turn
// for each off). Before, it waited until none was left.
TEST(ControllerGate, ALendingTurnComesBackOnceItsTimeIsUp)
{
    ControllerGate gate(3000ms);
    std::optional<ControllerGate::Turn> holder(gate.enter(Priority::Caller, 1000ms, ControllerGate::Lending::ToSwitchOffs));
    ASSERT_TRUE(*holder);
    // Two of them, so that one waits while the other has the turn; they
    // would go on for 8 s.
    constexpr int kTurnsEach = 40;
    std::atomic<int> turnsTaken{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> switchOffs;
    for (int i = 0; i < 2; ++i) {
        switchOffs.emplace_back([&] {
            for (int turn = 0; turn < kTurnsEach && !stop; ++turn) {
                if (auto held = gate.enter(Priority::SwitchOff)) {
                    ++turnsTaken;
                    std::this_thread::sleep_for(100ms);
                }
            }
        });
    }
    EXPECT_TRUE(test_support::waitUntil([&] {
        gate.letSwitchOffsIn();
        return turnsTaken > 0;
    }));
    // About ten turns of 100 ms fit in the holder's second.
    EXPECT_LT(turnsTaken.load(), kTurnsEach) << "the turn came back only once the switch-offs let it";
    EXPECT_EQ(gate.turnPriority(), Priority::Caller) << "the holder has its turn back";
    stop = true;
    holder.reset();
    for (auto& thread : switchOffs)
        thread.join();
}

} // namespace
