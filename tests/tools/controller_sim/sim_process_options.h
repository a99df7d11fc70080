#pragma once

#include "controller_sim_testing/controller_sim_process.h"

namespace controller_sim_tests {

// Ports of the tests that start the simulator as a program, away from the
// usual controller ports and from the SDK suite's. Tests that use them
// declare LOOPBACK_PORTS controller_sim_test_ports.
inline controller_sim_testing::ControllerSimProcess::Options simProcessOptions()
{
    controller_sim_testing::ControllerSimProcess::Options o;
    o.sdkPorts = {31200, 31204};
    o.textPort = 31299;
    o.adminPort = 31210;
    return o;
}

} // namespace controller_sim_tests
