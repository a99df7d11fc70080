// Readings that wait for their turns together share one request: which
// answer each one takes, and which it must not.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "device/controller_gate.h"
#include "device/shared_readings.h"
#include "support/wait_support.h"

namespace {

using namespace std::chrono_literals;

// A controller whose requests are numbered as they go out; it answers each
// with its number, and holds them while told to.
class NumberingController
{
public:
    int request()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const int number = ++sent_;
        released_.wait(lock, [this] { return !holding_; });
        return number;
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            holding_ = false;
        }
        released_.notify_all();
    }
    int sent() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    int sent_ = 0;
};

class SharedReadingsTest : public ::testing::Test
{
protected:
    // A reading as the device model makes one: what its own turn does, if
    // it has one, is `ownTurn`, which asks the controller by default.
    int read(const std::string& key, const std::function<int(SharedReadings::Share&)>& ownTurn = {})
    {
        auto share = readings.join(key);
        auto turn = gate.enterUnless([&share] { return share.answered(); });
        if (!turn)
            return share.answered() ? share.answer().value_or(-1) : -1;
        if (ownTurn)
            return ownTurn(share);
        return share.ask([this] { return controller.request(); });
    }

    // Starts a reading on a thread of its own once the one before it waits.
    void startReading(
        int& answer, const std::string& key, const std::function<int(SharedReadings::Share&)>& ownTurn = {})
    {
        const std::size_t waitingBefore = gate.callersWaiting();
        threads.emplace_back([this, &answer, key, ownTurn] { answer = read(key, ownTurn); });
        ASSERT_TRUE(test_support::waitUntil([&] { return gate.callersWaiting() == waitingBefore + 1; }));
    }

    void TearDown() override
    {
        controller.release();
        for (auto& thread : threads)
            thread.join();
    }

    ControllerGate gate{3000ms};
    SharedReadings readings{gate};
    NumberingController controller;
    std::vector<std::thread> threads;
};

// Readings of one signal that wait while the controller is busy take the
// answer of the one request the first of them makes; a reading of another
// signal makes its own, and one asked while that request is under way waits
// for the next: the answer under way began before it was asked.
TEST_F(SharedReadingsTest, ReadingsWaitingTogetherShareOneRequestAndNoneTakesOneBegunBeforeIt)
{
    std::vector<int> arc(5, 0);
    int current = 0;
    int lateArc = 0;
    {
        auto busy = gate.enter();
        ASSERT_TRUE(busy);
        for (int& answer : arc)
            startReading(answer, "arc");
        startReading(current, "current");
        controller.hold();
    }
    ASSERT_TRUE(test_support::waitUntil([&] { return controller.sent() == 1; }));
    // The first request is under way, its readings still waiting for it.
    startReading(lateArc, "arc");
    controller.release();
    for (auto& thread : threads)
        thread.join();
    threads.clear();
    EXPECT_EQ(arc, std::vector<int>(5, 1));
    EXPECT_EQ(current, 2);
    EXPECT_EQ(lateArc, 3);
    EXPECT_EQ(controller.sent(), 3);
}

// What the first of three readings waiting together does with its turn:
// the others take its request's answer, or make one of their own where it
// made none.
TEST_F(SharedReadingsTest, AReadingWhoseTurnAsksNothingLeavesTheOthersToAsk)
{
    struct Case
    {
        const char* what;
        std::function<int(SharedReadings::Share&)> firstTurn;
        std::vector<int> answers;
    };
    const Case cases[] = {
        {"asks", {}, {1, 1, 1}},
        {"gives up without asking (too little time left, say)", [](SharedReadings::Share&) { return -1; }, {-1, 1, 1}},
        {"asks and gets no answer it could read",
            [this](SharedReadings::Share& share) {
                try {
                    return share.ask([this]() -> int {
                        controller.request();
                        throw std::runtime_error("an answer that cannot be read");
                    });
                } catch (const std::runtime_error&) {
                    return -1;
                }
            },
            {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> answers(3, 0);
        const int sentBefore = controller.sent();
        {
            auto busy = gate.enter();
            ASSERT_TRUE(busy);
            startReading(answers[0], "arc", c.firstTurn);
            startReading(answers[1], "arc");
            startReading(answers[2], "arc");
        }
        for (auto& thread : threads)
            thread.join();
        threads.clear();
        std::vector<int> expected = c.answers;
        for (int& answer : expected)
            answer = answer > 0 ? answer + sentBefore : answer;
        EXPECT_EQ(answers, expected);
        EXPECT_EQ(controller.sent(), sentBefore + 1);
    }
}

} // namespace
