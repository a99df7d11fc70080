#pragma once

#include <string>

namespace weld_agent {

// The controller login of the device service. Read from the environment:
// WELD_CONTROLLER_USER (default "velk") and WELD_CONTROLLER_PASSWORD (default
// "907185"); an unset or empty variable keeps the default. The plug-in reads
// the same variables. The password is never written to the log.
struct ControllerCredentials
{
    std::string user;
    std::string password;

    static ControllerCredentials fromEnvironment();
};

} // namespace weld_agent
