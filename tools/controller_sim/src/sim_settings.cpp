/*
 * Builds the simulator's settings from defaults, a TOML file, the environment and the command
 * line. load applies the sources from weakest to strongest, each overwriting what the one before
 * left, so the order of its steps is the order of precedence. Anything refused ends the load with
 * a reason in why and no settings at all.
 */
#include "sim_settings.h"

#include <cstdlib>

#include <toml++/toml.h>

namespace controller_sim {

namespace {

bool validPort(long long port)
{
    return port > 0 && port <= 65535;
}

// Changes s key by key, so a late error leaves it partly filled; load then drops it. An absent key
// keeps the value s came with.
bool readFile(const std::string& path, SimSettings& s, std::string& why)
{
    toml::table file;
    try {
        file = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        why = path + ": " + std::string(e.description());
        return false;
    }
    const toml::node_view<toml::node> sim = file["controller_sim"];
    if (auto v = sim["user"].value<std::string>())
        s.user = *v;
    if (auto v = sim["password"].value<std::string>())
        s.password = *v;
    if (sim["sdk_ports"] && !sim["sdk_ports"].as_array()) {
        why = path + ": sdk_ports must be a list of port numbers";
        return false;
    }
    if (auto* ports = sim["sdk_ports"].as_array()) {
        if (ports->empty()) {
            why = path + ": sdk_ports must name at least one port";
            return false;
        }
        // A list in the file replaces the default ports rather than adding to them.
        s.sdkPorts.clear();
        for (const auto& p : *ports) {
            const auto port = p.value<long long>();
            if (!port || !validPort(*port)) {
                why = path + ": sdk_ports must hold port numbers";
                return false;
            }
            s.sdkPorts.push_back(static_cast<int>(*port));
        }
    }
    for (auto [key, target] : {std::pair<const char*, int*>{"text_port", &s.textPort}, {"admin_port", &s.adminPort}}) {
        // For a text value value() returns nothing, just as for an absent key, so without this
        // test a port written in quotes would be ignored without a word.
        if (sim[key] && !sim[key].is_integer()) {
            why = path + ": " + std::string(key) + " is not a port number";
            return false;
        }
        if (auto v = sim[key].value<long long>()) {
            if (!validPort(*v)) {
                why = path + ": " + key + " is not a port number";
                return false;
            }
            *target = static_cast<int>(*v);
        }
    }
    if (auto v = sim["runtime_status"].value<long long>())
        s.runtimeStatus = static_cast<int>(*v);
    if (auto v = sim["robot_name"].value<std::string>())
        s.robotName = *v;
    return true;
}

// Accepts the text only if strtol read it to its end: "80x" stops at the x. Empty text gives 0 and
// an overflowing number gives the largest long, and validPort refuses both. port is left alone on
// failure.
bool portOption(const char* text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || !validPort(value))
        return false;
    port = static_cast<int>(value);
    return true;
}

} // namespace

const char* SimSettings::usage()
{
    return "usage: controller_sim [--config FILE] [--admin-port PORT] [--text-port PORT] [--sdk-port PORT]...\n"
           "Login: WELD_CONTROLLER_USER, WELD_CONTROLLER_PASSWORD (defaults velk and the factory password).\n"
           "Settings file (TOML, table [controller_sim]): user, password, sdk_ports, text_port, admin_port,\n"
           "runtime_status, robot_name; also named by CONTROLLER_SIM_CONFIG.\n";
}

std::optional<SimSettings> SimSettings::load(int argc, char** argv, std::string& why, bool& help)
{
    SimSettings s;
    help = false;
    std::string config;
    if (const char* env = std::getenv("CONTROLLER_SIM_CONFIG"))
        config = env;
    // A first pass just for --config, since the file must be read before the other options can
    // override it. The last --config wins; one without a value is left for the second pass to
    // report.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--config" && i + 1 < argc)
            config = argv[i + 1];
    }
    if (!config.empty() && !readFile(config, s, why))
        return std::nullopt;
    if (const char* user = std::getenv("WELD_CONTROLLER_USER"); user && *user)
        s.user = user;
    if (const char* password = std::getenv("WELD_CONTROLLER_PASSWORD"); password && *password)
        s.password = password;

    bool sdkPortsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            help = true;
            return s;
        }
        // Every option but help takes a value, so a last argument standing alone is refused
        // whatever its name.
        if (i + 1 >= argc) {
            why = "unknown option or missing value: " + option;
            return std::nullopt;
        }
        const char* value = argv[++i];
        int port = 0;
        if (option == "--config")
            continue;
        if (!portOption(value, port)) {
            why = option + ": not a port number: " + value;
            return std::nullopt;
        }
        if (option == "--admin-port") {
            s.adminPort = port;
        } else if (option == "--text-port") {
            s.textPort = port;
        } else if (option == "--sdk-port") {
            // The first --sdk-port drops the ports set so far and later ones add to it: --sdk-port
            // 31000 --sdk-port 31001 gives those two and neither default.
            if (!sdkPortsGiven)
                s.sdkPorts.clear();
            sdkPortsGiven = true;
            s.sdkPorts.push_back(port);
        } else {
            why = "unknown option: " + option;
            return std::nullopt;
        }
    }
    return s;
}

} // namespace controller_sim
