// agent_demo: starts the simulated controller and weld_agent from the
// folder that holds this program, switches the welder through weld_agent
// (gas, set-points, arc) and prints the simulator's welder signals after
// every step, then stops both. Uses the fixed loopback ports 29999, 30000,
// 30004, 30100 and 30303.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <jsonrpccxx/cpp_http_lib_client_connector.h>
#include <jsonrpccxx/json_rpc_client.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// The simulator's admin reply files its devices under this text, address and port joined by a
// comma; printSignals finds the welder's registers with it.
const char* const kWelderKey = "192.168.0.2,502";

// Asks Linux where this executable lies and cuts the text at its last slash, so
// /opt/weld/agent_demo gives /opt/weld. If the link cannot be read, the current folder stands in.
std::string programFolder()
{
    char path[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

// Owns both processes and the client that talks to weld_agent. Each step goes to weld_agent over
// JSON-RPC, while the printed state is read from the simulator, so the output shows what arrived
// at the controller.
class Demo
{
public:
    Demo()
        : sim_(simOptions())
        , agent_({"weld_agent", {"30303"}, {}, ""})
        , connector_("127.0.0.1", 30303)
        , client_(connector_)
    { }

    // Returns the exit status: 1 as soon as a start or the registration fails, 0 once the steps
    // are through. A refused step does not end the run, since call turns the error into a
    // printable answer.
    int run()
    {
        std::string why;
        std::cout << "Starting controller_sim ..." << std::endl;
        if (!sim_.start(&why)) {
            std::cerr << "controller_sim did not start: " << why << std::endl;
            return 1;
        }
        std::cout << "Starting weld_agent ..." << std::endl;
        // A started process may not listen yet, so the port is awaited too, for up to 10 s; a
        // failed start skips that wait.
        if (!agent_.start(&why)
            || !controller_sim_testing::ChildProcess::waitForPort(30303, std::chrono::seconds(10))) {
            std::cerr << "weld_agent did not start: " << why << std::endl;
            return 1;
        }
        if (!waitForSignals()) {
            std::cerr << "weld_agent registered no welder signals" << std::endl;
            return 1;
        }
        printSignals("weld_agent logged in and registered the welder signals");

        // In these calls 1 switches on and 2 switches off. Gas comes on before the arc and goes
        // off after it.
        step("robot ready on", "robotReady", {1});
        step("gas on", "setGasStatus", {1});
        step("current 180 A", "setCurrent", {180});
        step("voltage 20 V", "setVoltageSeparationModel", {20});
        step("arc on", "setWeldingStatus", {1});
        std::cout << "  weld_agent reads: arc successful " << call("getArcSuccessful", json::array()) << ", current "
                  << call("getCurrent", json::array()) << " A, voltage " << call("getVoltage", json::array()) << " V"
                  << std::endl;
        step("current 600 A (outside 0..550 A: refused, nothing written)", "setCurrent", {600});
        step("arc off", "setWeldingStatus", {2});
        step("gas off", "setGasStatus", {2});

        std::cout << "Stopping weld_agent and controller_sim." << std::endl;
        // weld_agent ends first, while the controller it is logged in to still runs.
        agent_.kill();
        sim_.stop();
        return 0;
    }

private:
    static controller_sim_testing::ControllerSimProcess::Options simOptions()
    {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.binDir = programFolder();
        return options;
    }

    // Asks the simulator every 100 ms, for up to 10 s, until at least 14 signals are registered;
    // before that the steps would have no outputs to show.
    bool waitForSignals()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (sim_.admin().modbus()["signals"].size() >= 14)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The fixed request id 1 is enough because calls go one at a time, each waiting for its reply.
    json call(const std::string& method, const json& params)
    {
        try {
            return client_.Call(1, method, params);
        } catch (const jsonrpccxx::JsonRpcException& e) {
            return json{{"error", e.Code()}, {"message", e.Message()}};
        }
    }

    // Calls first and prints afterwards, so the signals shown are those after the step, under a
    // title such as setGasStatus[1] (gas on) -> and the answer.
    void step(const std::string& title, const std::string& method, const json& params)
    {
        const json answer = call(method, params);
        printSignals(method + params.dump() + " (" + title + ") -> " + answer.dump());
    }

    void printSignals(const std::string& title)
    {
        const json modbus = sim_.admin().modbus();
        const json& signals = modbus["signals"];
        // Both names must exist here: operator[] on a const json does not insert a missing key.
        // The value() calls below do accept missing names and print 0.
        const json& welder = modbus["devices"][kWelderKey];
        std::cout << "\n== " << title << "\n  outputs:";
        for (const char* name : {"ROBOTREADY", "STARTWELDING", "GASDETECTION", "INCHINGWIREFEEDING",
                 "REVERSEDRAWINGANDWIREFEEDING", "WELDPOWERSUPPLYFAULTRESET"})
            std::cout << " " << name << "=" << signals.value(name, json::object()).value("value", 0);
        std::cout << "\n  inputs:";
        for (const char* name : {"ARCSUCCESSFUL", "INWELDINGSTATUS", "COMMUNICATIONREADY"})
            std::cout << " " << name << "=" << signals.value(name, json::object()).value("value", 0);
        const json holding = welder.value("holding_registers", json::object());
        const int current = holding.value("2", 0);
        const int voltage = holding.value("3", 0);
        // A register's full scale of 65535 stands for 550 A or 50 V, so 26214 prints as 20 V. The
        // factors are doubles to keep the division from dropping the fraction.
        std::cout << "\n  set-point registers: current " << current << " (" << current * 550.0 / 65535
                  << " A), voltage " << voltage << " (" << voltage * 50.0 / 65535 << " V)"
                  << "\n  measured registers: current " << welder.value("measured_current_register", 0) << ", voltage "
                  << welder.value("measured_voltage_register", 0) << std::endl;
    }

    // The order matters: client_ is built on connector_, so connector_ must be declared before it
    // and is destroyed after it.
    controller_sim_testing::ControllerSimProcess sim_;
    controller_sim_testing::ChildProcess agent_;
    jsonrpccxx::CppHttpLibClientConnector connector_;
    jsonrpccxx::JsonRpcClient client_;
};

} // namespace

// The last argument 0 keeps a WELD_BIN_DIR that the caller has already set. It is set before Demo
// starts any process.
int main()
{
    // weld_agent is started from this program's folder as well.
    setenv("WELD_BIN_DIR", programFolder().c_str(), 0);
    return Demo().run();
}
