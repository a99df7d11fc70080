#pragma once

// A simulated controller in process, never started (the runtime needs no
// port), with helpers to run a script and read its timeline.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "script_runtime.h"
#include "simulated_controller.h"
#include "support/wait_support.h"

class ScriptRuntimeTest : public ::testing::Test
{
protected:
    static constexpr std::chrono::seconds runEnds = test_support::kRunEndWait;

    // The controller is never started: the runtime needs no port.
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    controller_sim::SimulatedRobot& robot = controller.robot();

    nlohmann::json run(const std::string& script)
    {
        std::string why, compileError;
        EXPECT_TRUE(runtime.load(script, why, compileError)) << why;
        EXPECT_TRUE(runtime.play(why)) << why;
        EXPECT_TRUE(runtime.waitUntilIdle(runEnds));
        return runtime.status();
    }

    // The whole timeline, read page by page as a client does.
    nlohmann::json allEvents() const
    {
        nlohmann::json all = nlohmann::json::array();
        for (nlohmann::json page; !(page = runtime.timeline().events(all.size())).empty();)
            all.insert(all.end(), page.begin(), page.end());
        return all;
    }

    nlohmann::json events(const std::string& kind) const
    {
        nlohmann::json found = nlohmann::json::array();
        for (const auto& e : allEvents())
            if (e["kind"] == kind)
                found.push_back(e);
        return found;
    }

    // Pauses a real-time run once the arm has gone `distance` metres along x
    // from `startX`, and waits until the runtime says it is paused. Waiting
    // for the distance, not for a time, keeps the pause mid-move on an idle
    // and on a loaded machine alike.
    void pauseAfterMoving(double startX, double distance)
    {
        ASSERT_TRUE(test_support::waitUntil([&] { return robot.tcpPose()[0] - startX >= distance; }, runEnds))
            << runtime.status().dump();
        runtime.pause();
        ASSERT_TRUE(test_support::waitUntil([&] { return runtime.status()["state"] == "paused"; }, runEnds))
            << runtime.status().dump();
    }

    bool output(int port)
    {
        return robot.digital(controller_sim::SimulatedRobot::Bank::StandardDigitalOutput, port).value();
    }

    bool timelineSays(const std::string& text) const
    {
        for (const auto& e : allEvents())
            if (e["text"].get<std::string>().find(text) != std::string::npos)
                return true;
        return false;
    }
};
