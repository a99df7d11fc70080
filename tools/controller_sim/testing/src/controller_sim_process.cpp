#include "controller_sim_testing/controller_sim_process.h"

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

}  // namespace

ControllerSimProcess::ControllerSimProcess() : ControllerSimProcess(Options()) {}

ControllerSimProcess::ControllerSimProcess(Options options)
    : options_(std::move(options)),
      process_(processOptions(options_)),
      admin_(std::make_unique<AdminClient>(options_.adminPort))
{
}

ControllerSimProcess::~ControllerSimProcess()
{
    stop();
}

bool ControllerSimProcess::start(std::string* why, std::chrono::milliseconds timeout)
{
    if (!process_.start(why))
        return false;
    // The ready line comes after every port is bound; a simulator that
    // could not bind one ends instead, and another process on the port
    // does not count.
    if (!process_.waitForOutput("admin port " + std::to_string(options_.adminPort), timeout) || !process_.running()) {
        if (why)
            *why = "controller_sim did not get ready: " + process_.output();
        process_.kill();
        return false;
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

}  // namespace controller_sim_testing
