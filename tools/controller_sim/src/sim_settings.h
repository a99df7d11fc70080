#pragma once

#include <optional>
#include <string>
#include <vector>

namespace controller_sim {

// Settings of the simulator. Read in this order, later ones winning: the
// defaults below; the TOML file named by --config or by the environment
// variable CONTROLLER_SIM_CONFIG; the environment variables
// WELD_CONTROLLER_USER and WELD_CONTROLLER_PASSWORD (an empty one is
// ignored); the command-line options.
struct SimSettings
{
    std::string user = "velk";
    std::string password = "907185";
    std::vector<int> sdkPorts{30000, 30004};
    int textPort = 29999;
    int adminPort = 30100;
    int runtimeStatus = 6;
    std::string robotName = "rob1";

    // Nothing with a reason in `why` for an unreadable file or a bad
    // option; `help` is set for --help.
    static std::optional<SimSettings> load(int argc, char** argv, std::string& why, bool& help);

    static const char* usage();
};

} // namespace controller_sim
