// The pendant's line to the controller's script runtime with the largest
// programs, and with a controller that does not answer.

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "controller_script_client.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "support/wait_support.h"

namespace {

// Ports of our own, away from the usual controller ports.
controller_sim_testing::ControllerSimProcess::Options simOptions()
{
    controller_sim_testing::ControllerSimProcess::Options o;
    o.sdkPorts = {31400, 31404};
    o.textPort = 31499;
    o.adminPort = 31410;
    return o;
}

// A program of five thousand woven seams is some 65 MB of script: it is
// handed over, and plays, without the client giving up while the
// controller reads and checks it. Before, the client gave up after 10 s.
TEST(ControllerScriptClient, TheLargestProgramsLoadAndPlay)
{
    controller_sim_testing::ControllerSimProcess sim(simOptions());
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    std::string script = "local n = 0\n";
    const std::string line = "n = n + 1 -- " + std::string(100, 'x') + "\n";
    while (script.size() < 64u * 1000 * 1000)
        script += line;
    script += "textmsg(n)\n";

    ControllerScriptClient controller(31410, 31499);
    EXPECT_EQ(controller.load(script), nlohmann::json({{"loaded", true}}));
    controller.setRealTime(false);
    controller.play();
    ASSERT_TRUE(test_support::waitUntil(
        [&] { return controller.run()["state"] != "loaded" && controller.run()["state"] != "running"; },
        std::chrono::seconds(120)));
    EXPECT_EQ(controller.run()["state"], "finished") << controller.run().dump();
}

// A controller that answers a call only after 2 s: the client waits a
// second plus a second for each megabyte sent, so it has the answer to a
// script of 4 MB, and names the call it gave up on for a short one.
TEST(ControllerScriptClient, TheWaitGrowsWithTheScriptAndAnUnansweredCallIsNamed)
{
    httplib::Server slow;
    slow.Post("/jsonrpc", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        response.set_content(R"({"jsonrpc":"2.0","id":1,"result":{"loaded":true}})", "application/json");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });

    ControllerScriptClient controller(port, 31499, std::chrono::seconds(1));
    EXPECT_EQ(controller.load("-- " + std::string(4u * 1000 * 1000, 'x') + "\n"), nlohmann::json({{"loaded", true}}));
    try {
        controller.load("local n = 0\n");
        ADD_FAILURE() << "no answer came in time, yet the load succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the controller did not answer loadScript within 1 s");
    }
    slow.stop();
    serving.join();
}

} // namespace
