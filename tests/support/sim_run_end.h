#pragma once

// Waiting for the end of a run on the simulated controller.

#include <chrono>
#include <string>
#include <thread>

#include <controller_sim_testing/admin_client.h>
#include <nlohmann/json.hpp>

#include "support/wait_support.h"

namespace test_support {

// The run's state once it has ended (it is no longer loaded, running or
// paused), or as it stands when `limit` has passed.
inline nlohmann::json runStateAtItsEnd(
    controller_sim_testing::AdminClient& admin, std::chrono::milliseconds limit = kRunEndWait)
{
    nlohmann::json run;
    waitUntil(
        [&] {
            run = admin.call("getRun");
            const std::string state = run.value("state", std::string());
            return state != "loaded" && state != "running" && state != "paused";
        },
        limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    return run;
}

} // namespace test_support
