/*
 * Before each test a simulator is started, the bundle loaded into the session and a window opened
 * on it with a new installation; showWith then stores the script and shows the window.
 */
#pragma once

// The window with the fake plug-in, whose installation writes the given
// script, against the simulated controller.

#include <memory>
#include <string>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "pendant_session.h"
#include "pendant_window.h"
#include "run_panel.h"

class RunPanelOnTheController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        session.load(FAKE_BUNDLE);
        window = std::make_unique<PendantWindow>(session);
        ASSERT_TRUE(window->newInstallation());
    }
    void TearDown() override
    {
        // The window was built on the session and goes first, while session and simulator still
        // exist. After a failed start it is still null, which reset accepts.
        window.reset();
        sim.stop();
    }
    RunPanel& showWith(const char* script)
    {
        session.host().installationDataModel()->set("script", std::string(script));
        window->resize(1280, 800);
        window->show();
        return window->runPanel();
    }

    controller_sim_testing::ControllerSimProcess sim;
    PendantSession session;
    std::unique_ptr<PendantWindow> window;
};
