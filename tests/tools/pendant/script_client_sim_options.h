#pragma once

// The simulated controller on ports of its own, away from the usual
// controller ports, for the tests of the pendant's line to its script
// runtime (LOOPBACK_PORTS pendant_script_client_ports).

#include "controller_sim_testing/controller_sim_process.h"

namespace pendant_test {

constexpr int kScriptClientAdminPort = 31410;
constexpr int kScriptClientTextPort = 31499;

inline controller_sim_testing::ControllerSimProcess::Options scriptClientSimOptions()
{
    controller_sim_testing::ControllerSimProcess::Options o;
    o.sdkPorts = {31400, 31404};
    o.textPort = kScriptClientTextPort;
    o.adminPort = kScriptClientAdminPort;
    return o;
}

} // namespace pendant_test
