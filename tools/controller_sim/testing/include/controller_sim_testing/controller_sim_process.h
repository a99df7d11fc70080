#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controller_sim_testing/admin_client.h"
#include "controller_sim_testing/child_process.h"

namespace controller_sim_testing {

// The simulated controller as a process of a test: started from
// $WELD_BIN_DIR on the loopback ports, ready when every port answers.
// Tests on the default ports take the ctest RESOURCE_LOCK controller_ports.
//
//   ControllerSimProcess sim;
//   ASSERT_TRUE(sim.start());
//   sim.admin().setRuntimeStatus(6);
//   sim.kill(); ASSERT_TRUE(sim.start());   // a controller outage
class ControllerSimProcess
{
public:
    struct Options
    {
        std::vector<int> sdkPorts{30000, 30004};
        int textPort = 29999;
        int adminPort = 30100;
        // For example WELD_CONTROLLER_PASSWORD to change the accepted login.
        std::map<std::string, std::string> env;
        std::string binDir; // empty: $WELD_BIN_DIR
    };

    ControllerSimProcess();
    explicit ControllerSimProcess(Options options);
    ~ControllerSimProcess();

    // Starts the simulator and waits (up to `timeout`) until it has bound
    // every port, starting it again while a port is still taken; false with
    // a reason in `why` when the time runs out (for instance because
    // another process holds a port). A sanitized simulator on a busy
    // machine may take more than ten seconds to bind; one that cannot bind
    // ends at once, and is not waited for.
    bool start(std::string* why = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // SIGTERM; true when it ended cleanly.
    bool stop();
    // SIGKILL, for a controller that vanishes; waits until the ports close.
    void kill();
    bool running();
    pid_t pid() const { return process_.pid(); }

    AdminClient& admin() { return *admin_; }
    std::string output() const { return process_.output(); }
    const Options& options() const { return options_; }

private:
    Options options_;
    ChildProcess process_;
    std::unique_ptr<AdminClient> admin_;
};

} // namespace controller_sim_testing
