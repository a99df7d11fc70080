#include "controller_sim_testing/controller_sim_process.h"

#include <algorithm>
#include <thread>

namespace controller_sim_testing {

namespace {

ChildProcess::Options processOptions(const ControllerSimProcess::Options& o)
{
    ChildProcess::Options p;
    p.program = (o.binDir.empty() ? ChildProcess::binDir() : o.binDir) + "/controller_sim";
    p.env = o.env;
    // The settings file of the environment must not move the ports the test
    // waits for.
    p.env["CONTROLLER_SIM_CONFIG"] = "";
    for (int port : o.sdkPorts)
        p.args.insert(p.args.end(), {"--sdk-port", std::to_string(port)});
    p.args.insert(p.args.end(), {"--text-port", std::to_string(o.textPort)});
    p.args.insert(p.args.end(), {"--admin-port", std::to_string(o.adminPort)});
    return p;
}

} // namespace

ControllerSimProcess::ControllerSimProcess()
    : ControllerSimProcess(Options())
{ }

ControllerSimProcess::ControllerSimProcess(Options options)
    : options_(std::move(options))
    , process_(processOptions(options_))
    , admin_(std::make_unique<AdminClient>(options_.adminPort))
{ }

ControllerSimProcess::~ControllerSimProcess()
{
    stop();
}

bool ControllerSimProcess::start(std::string* why, std::chrono::milliseconds timeout)
{
    // A port that another run has just released, or holds for a moment
    // longer, is waited for: the simulator is started again until it binds
    // or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (!process_.start(why))
            return false;
        // The ready line comes after every port is bound; a simulator that
        // could not bind one ends instead, and another process on the port
        // does not count.
        // Each attempt gets the time to bind or fail, even the last one.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const bool ready = process_.waitForOutput(
            "admin port " + std::to_string(options_.adminPort), std::max(left, std::chrono::milliseconds(2000)));
        if (ready && process_.running())
            break;
        const std::string output = process_.output();
        process_.kill();
        if (output.find("cannot listen") == std::string::npos || std::chrono::steady_clock::now() >= deadline) {
            if (why)
                *why = "controller_sim did not get ready: " + output;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::vector<int> ports = options_.sdkPorts;
    ports.push_back(options_.textPort);
    ports.push_back(options_.adminPort);
    for (int port : ports) {
        if (!ChildProcess::waitForPort(port, timeout)) {
            if (why)
                *why = "port " + std::to_string(port) + " does not answer";
            process_.kill();
            return false;
        }
    }
    return true;
}

bool ControllerSimProcess::stop()
{
    return process_.stop();
}

void ControllerSimProcess::kill()
{
    process_.kill();
    for (int port : options_.sdkPorts)
        ChildProcess::waitForPortClosed(port, std::chrono::seconds(5));
}

bool ControllerSimProcess::running()
{
    return process_.running();
}

} // namespace controller_sim_testing
