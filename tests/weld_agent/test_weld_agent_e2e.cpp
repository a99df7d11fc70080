// weld_agent and controller_sim as processes: signal registration, the
// register bytes of the set-points, switches, readings, protocol selection,
// addresses and the JSON-RPC front.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "agent_with_controller.h"
#include "support/connection_flood.h"

using namespace agent_test;

namespace {

struct SignalRow
{
    const char* name;
    int type;
    int address;
};

const SignalRow kSignalTable[] = {
    {"ROBOTREADY", 1, 1},
    {"STARTWELDING", 1, 0},
    {"GASDETECTION", 1, 8},
    {"INCHINGWIREFEEDING", 1, 9},
    {"REVERSEDRAWINGANDWIREFEEDING", 1, 10},
    {"WELDPOWERSUPPLYFAULTRESET", 1, 11},
    {"WELDPOWERSUPPLYWORKMODE1", 1, 2},
    {"WELDPOWERSUPPLYWORKMODE2", 1, 3},
    {"WELDPOWERSUPPLYWORKMODE3", 1, 4},
    {"ARCSUCCESSFUL", 0, 0},
    {"INWELDINGSTATUS", 0, 2},
    {"COMMUNICATIONREADY", 0, 6},
    {"GETCURRENTADDR", 2, 3},
    {"GETVOLTAGEADDR", 2, 2},
};

using E2E = AgentWithController;

TEST_F(E2E, RegistersTheWelderSignalsWhileTheControllerIsIdle)
{
    ASSERT_TRUE(waitForSignals(14)) << agent->output();
    const json registered = signals();
    for (const auto& row : kSignalTable) {
        ASSERT_TRUE(registered.contains(row.name)) << row.name;
        const json& s = registered[row.name];
        EXPECT_EQ(s["device"], kWelderKey) << row.name;
        EXPECT_EQ(s["slave"], 1) << row.name;
        EXPECT_EQ(s["type"], row.type) << row.name;
        EXPECT_EQ(s["address"], row.address) << row.name;
        if (row.type == 1) {
            EXPECT_EQ(s["runstate"], 0) << row.name;
        }
    }
    ASSERT_TRUE(agent->waitForOutput("Add signal: WELDPOWERSUPPLYWORKMODE3 addr: 4", std::chrono::seconds(2)));
    const std::string log = agent->output();
    EXPECT_EQ(countInLog("] Add signal: "), 9u);
    EXPECT_NE(log.find("] Add signal: ROBOTREADY addr: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nrobot_name_:rob1\n"), std::string::npos);
    EXPECT_NE(log.find("\nstart startListening\n"), std::string::npos);
    EXPECT_EQ(result("isHostAccesible"), true);
    EXPECT_EQ(result("getHostConnectResult"), "Host: OK");

    // With every signal present, later passes add nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(countInLog("] Add signal: "), 9u);
}

// The loop's registration of missing signals waits for the runtime
// machine; the move of the signals at weld_agent's start (below) does not,
// as no move does.
TEST_F(E2E, AddsNoSignalsUntilTheRuntimeMachineIsIdleOrRunning)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_TRUE(waitUntil([&] { return result("setCurrent", {0}) == 0; }));
    sim.admin().setRuntimeStatus(1);
    sim.admin().call("clearModbus");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(signals().size(), 0u);
    sim.admin().setRuntimeStatus(7);
    EXPECT_TRUE(waitForSignals(14));
}

TEST_F(E2E, AddAllRegistersEverySignalAgainAndDeleteAllRemovesTheOutputs)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_TRUE(agent->waitForOutput("Add signal: WELDPOWERSUPPLYWORKMODE3 addr: 4", std::chrono::seconds(2)));
    EXPECT_EQ(result("addAllModbusSignal"), 0);
    EXPECT_EQ(countInLog("] Add signal: "), 18u);

    EXPECT_EQ(result("deleteAllModbusSignal"), 0);
    EXPECT_EQ(countInLog("] Delete signal: "), 9u);
    // The loop notices the missing outputs and adds them again.
    EXPECT_TRUE(waitUntil([&] { return countInLog("] Add signal: ") == 27u; }));
    EXPECT_TRUE(waitForSignals(14));
}

TEST_F(E2E, SetPointsWriteTheWelderRegisters)
{
    ASSERT_TRUE(waitForSignals(14));
    struct Case
    {
        const char* method;
        json value;
        std::vector<int> data;
    };
    const Case cases[] = {
        {"setCurrent", 180, {0x00, 0x02, 0x53, 0xC7}},
        {"setCurrent", 550, {0x00, 0x02, 0xFF, 0xFF}},
        {"setCurrent", 0, {0x00, 0x02, 0x00, 0x00}},
        {"setVoltageSeparationModel", 20, {0x00, 0x03, 0x66, 0x66}},
        {"setVoltageSeparationModel", 50, {0x00, 0x03, 0xFF, 0xFF}},
        // Voltages as the screens write them: 22.5 V scales to 29490.75, 1.4 V to 1834.98.
        {"setVoltageSeparationModel", 22.5, {0x00, 0x03, 0x73, 0x32}},
        {"setVoltageSeparationModel", 1.4, {0x00, 0x03, 0x07, 0x2A}},
        {"setVoltageSeparationModel", 20.0, {0x00, 0x03, 0x66, 0x66}},
        {"setVoltage", 20, {0x00, 0x03, 0x34, 0x49}},
        {"setVoltage", 0, {0x00, 0x03, 0x01, 0x5C}},
        {"setVoltage", 18.5, {0x00, 0x03, 0x30, 0x77}},
        {"resetAddrToZero", 2, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        sim.admin().call("clearModbusCommands");
        EXPECT_EQ(result(c.method, json::array({c.value})), 0) << c.method << " " << c.value;
        const json commands = customCommands();
        ASSERT_EQ(commands.size(), 1u) << c.method << " " << c.value;
        EXPECT_EQ(commands[0]["device"], kWelderKey);
        EXPECT_EQ(commands[0]["slave"], 1);
        EXPECT_EQ(commands[0]["function"], 6);
        EXPECT_EQ(commands[0]["data"], json(c.data)) << c.method << " " << c.value;
    }
    EXPECT_TRUE(agent->waitForOutput("] resetAddrToZero: 2\n", std::chrono::seconds(2)));
}

TEST_F(E2E, SetPointsOutsideTheWelderRangeAreRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setCurrent", {100}), 0);
    sim.admin().call("clearModbusCommands");
    struct Case
    {
        const char* method;
        json value;
        const char* message;
    };
    const Case cases[] = {
        {"setCurrent", -1, "invalid parameter: exceeds value range of 0..550 for parameter 0"},
        {"setCurrent", 551, "invalid parameter: exceeds value range of 0..550 for parameter 0"},
        {"setCurrent", 600, "invalid parameter: exceeds value range of 0..550 for parameter 0"},
        {"setCurrent", 100.5, "invalid parameter: must be integer, but is float for parameter 0"},
        {"setVoltage", 51, "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        {"setVoltage", 50.01, "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        {"setVoltageSeparationModel", -1, "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        {"setVoltageSeparationModel", -0.5, "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        {"setVoltageSeparationModel", "22.5", "invalid parameter: must be float, but is string for parameter 0"},
    };
    for (const auto& c : cases) {
        const json reply = call(c.method, json::array({c.value}));
        EXPECT_EQ(reply["error"]["code"], -32602) << c.method << " " << c.value;
        EXPECT_EQ(reply["error"]["message"], c.message);
    }
    EXPECT_TRUE(customCommands().empty());
    EXPECT_EQ(welder()["holding_registers"]["2"], 65535 * 100 / 550);
}

TEST_F(E2E, SwitchesSetTheWelderOutputs)
{
    ASSERT_TRUE(waitForSignals(14));
    struct Case
    {
        const char* method;
        const char* coil;
        int onAnswer;
    };
    const Case cases[] = {
        {"robotReady", "1", 0},
        {"setWeldingStatus", "0", 0},
        {"setGasStatus", "8", 0},
        {"setInchingWireFeed", "9", 6},
        {"setReverseWireFeed", "10", 0},
        {"errReset", "11", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(result(c.method, {1}), c.onAnswer) << c.method;
        EXPECT_EQ(welder()["coils"][c.coil], true) << c.method;
        EXPECT_EQ(result(c.method, {2}), c.onAnswer) << c.method;
        EXPECT_EQ(welder()["coils"][c.coil], false) << c.method;
    }
}

// A client that switches the gas or the arc off without waiting for the
// answer (a notification) gets none, but the welder is switched all the
// same, alone or in a batch. Before, the notification was dropped and the
// gas stayed on.
TEST_F(E2E, NotificationsSwitchTheWelderWithoutAnAnswer)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setGasStatus", {1}), 0);
    ASSERT_EQ(result("setWeldingStatus", {1}), 0);
    EXPECT_EQ(post(R"({"jsonrpc":"2.0","method":"setGasStatus","params":[2]})"), json());
    EXPECT_EQ(welder()["coils"]["8"], false);
    const json replies = post(R"([{"jsonrpc":"2.0","method":"setWeldingStatus","params":[2]},
        {"jsonrpc":"2.0","id":7,"method":"testFunction","params":[1]}])");
    ASSERT_EQ(replies.size(), 1u) << replies.dump();
    EXPECT_EQ(replies[0]["id"], 7);
    EXPECT_EQ(welder()["coils"]["0"], false);
}

// The controller keeps an input's update frequency once it is set: the loop
// sets it as it registers the input (or first finds it registered), so that
// every reading is a single request, the first one too, however often a
// seam's arc watch asks. A signal registered anew (a controller that lost
// its configuration) has the controller's own frequency until the loop sets
// it again. Before, the first reading of each input set it, two requests,
// which beside a controller answering in 3.5 s could not be answered within
// 5 s: a run ended at its first arc check.
TEST_F(E2E, AnInputReadingIsOneRequestOnceItsUpdateFrequencyIsSet)
{
    ASSERT_TRUE(waitForSignals(14));
    constexpr std::size_t kReadings = 40;
    const auto requests = [&] { return sim.admin().state()["sdk_requests"].get<std::size_t>(); };
    const auto refreshed = [&] {
        const json registered = signals();
        for (const char* input : {"ARCSUCCESSFUL", "INWELDINGSTATUS", "COMMUNICATIONREADY"})
            if (registered[input].value("frequency", 0) != 1)
                return false;
        return true;
    };
    for (const bool registeredAnew : {false, true}) {
        SCOPED_TRACE(registeredAnew ? "the signals registered anew" : "the signals registered at the start");
        if (registeredAnew) {
            sim.admin().call("clearModbus");
            ASSERT_TRUE(waitForSignals(14));
        }
        // Before any reading.
        EXPECT_TRUE(waitUntil(refreshed)) << signals().dump();
        const std::size_t before = requests();
        for (std::size_t i = 0; i < kReadings; ++i) {
            ASSERT_EQ(result("getArcSuccessful"), 0);
            ASSERT_EQ(result("getCommunicationReady"), 1);
        }
        const std::size_t made = requests() - before;
        // The control loop's own requests, a few a second, come on top.
        EXPECT_GE(made, 2 * kReadings);
        EXPECT_LT(made, 2 * kReadings + kReadings / 2);
    }
}

TEST_F(E2E, WorkingModeSetsThreeOutputs)
{
    ASSERT_TRUE(waitForSignals(14));
    struct Case
    {
        int on, type;
        bool mode1, mode2, mode3;
    };
    const Case cases[] = {
        {1, 0, false, false, false},
        {1, 1, true, false, false},
        {1, 2, false, true, false},
        {1, 3, true, true, false},
        {1, 4, false, false, true},
        {0, 3, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(result("setPowerWorkingModel", {c.on, c.type}), 0);
        const json coils = welder()["coils"];
        EXPECT_EQ(coils["2"], c.mode1) << c.on << "," << c.type;
        EXPECT_EQ(coils["3"], c.mode2) << c.on << "," << c.type;
        EXPECT_EQ(coils["4"], c.mode3) << c.on << "," << c.type;
    }
    EXPECT_EQ(result("setPowerWorkingModel", {1, 5}), -3);
    EXPECT_EQ(result("setPowerWorkingModel", {1, -1}), -3);
}

TEST_F(E2E, ReadsTheWelderInputsAndMeasurements)
{
    ASSERT_TRUE(waitForSignals(14));
    EXPECT_EQ(result("getCommunicationReady"), 1);
    EXPECT_EQ(result("getArcSuccessful"), 0);
    EXPECT_EQ(result("setCurrent", {180}), 0);
    EXPECT_EQ(result("setVoltageSeparationModel", {20}), 0);
    EXPECT_EQ(result("setWeldingStatus", {1}), 0);
    EXPECT_EQ(result("getArcSuccessful"), 1);
    EXPECT_EQ(result("getInWeldingStatus"), 1);
    EXPECT_NEAR(result("getCurrent").get<double>(), 180.0, 0.5);
    EXPECT_NEAR(result("getVoltage").get<double>(), 20.0, 0.1);

    // The input registers are unsigned: the upper half of the range is not negative.
    struct Case
    {
        int current, voltage;
        double amperes, volts;
    };
    const Case cases[] = {{0, 0, 0.0, 0.0}, {65535, 65535, 1000.0, 100.0}, {32767, 32768, 499.992, 50.0008}};
    for (const auto& c : cases) {
        sim.admin().setWelder(kWelderKey, {{"current_register", c.current}, {"voltage_register", c.voltage}});
        EXPECT_NEAR(result("getCurrent").get<double>(), c.amperes, 0.01) << c.current;
        EXPECT_NEAR(result("getVoltage").get<double>(), c.volts, 0.01) << c.voltage;
    }

    sim.admin().setWelder(kWelderKey, {{"arc_fails", true}});
    EXPECT_EQ(result("getArcSuccessful"), 0);
}

TEST_F(E2E, AnUnknownVendorLeavesTheCommandsWithoutAProtocol)
{
    ASSERT_TRUE(waitForSignals(14));
    EXPECT_EQ(result("supportedVendors"), json({"ArtenPlus350"}));
    EXPECT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
    EXPECT_TRUE(agent->waitForOutput("The vendor agreement has been set to ArtenPlus350", std::chrono::seconds(2)));
    EXPECT_EQ(result("setVendorName", json{{"vendor_name", "Atsen 350"}}), -1);
    EXPECT_EQ(result("getVendorName"), "");
    EXPECT_EQ(result("setCurrent", {100}), 1);
    EXPECT_EQ(result("getCurrent"), 1.0);
    // No input to read: 1 would read as an arc that burns.
    EXPECT_EQ(result("getArcSuccessful"), -2);
    EXPECT_EQ(result("getInWeldingStatus"), -2);
    // Selecting the protocol again adds all fourteen signals at its addresses.
    const std::size_t added = countInLog("] Add signal: ");
    EXPECT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
    EXPECT_EQ(countInLog("] Add signal: "), added + 9);
    EXPECT_NE(agent->output().find("] Set the vendor agreement to ArtenPlus350\n"), std::string::npos);
    EXPECT_EQ(result("setCurrent", {100}), 0);
}

// A controller that names no robot: the login still counts and the signals
// are registered; the robot name keeps the last one the controller gave.
class E2ERobotless : public AgentWithController
{
protected:
    void beforeAgentStarts() override { sim.admin().call("setRobotListed", {false}); }
};

TEST_F(E2ERobotless, LogsInWithAnEmptyRobotNameAndKeepsTheLastOne)
{
    ASSERT_TRUE(agent->waitForOutput("robot_name_:", std::chrono::seconds(5)));
    EXPECT_TRUE(waitForSignals(14)) << agent->output();
    EXPECT_NE(agent->output().find("\nrobot_name_:\n"), std::string::npos) << agent->output();
    EXPECT_EQ(result("isHostAccesible"), true);
    EXPECT_EQ(result("getHostConnectResult"), "Host: OK");

    // Two more logins: one that names the robot, one that names none again.
    sim.admin().call("setRobotListed", {true});
    EXPECT_EQ(result("setHost", {"127.0.0.1", 30000}), 0);
    ASSERT_TRUE(agent->waitForOutput("robot_name_:rob1\n", std::chrono::seconds(5)));
    sim.admin().call("setRobotListed", {false});
    EXPECT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
    EXPECT_TRUE(waitUntil([&] { return countInLog("robot_name_:") == 3; })) << agent->output();
    EXPECT_EQ(countInLog("robot_name_:rob1\n"), 2u);
}

TEST_F(E2E, ANewWelderAddressMovesEverySignal)
{
    ASSERT_TRUE(waitForSignals(14));
    EXPECT_EQ(result("setDeviceIpPort", json{{"ip", "10.0.0.7"}, {"port", 502}}), 0);
    EXPECT_EQ(result("getDeviceIP"), "10.0.0.7");
    EXPECT_EQ(result("getDevicePort"), 502);
    const std::string log = agent->output();
    EXPECT_NE(log.find("] Set ip,port success: 10.0.0.7,502\n"), std::string::npos) << log;
    // The nine outputs first, in alphabetical order, then the five inputs.
    const auto first = log.find("] Delete signal: GASDETECTION\n");
    const auto lastOutput = log.find("] Delete signal: WELDPOWERSUPPLYWORKMODE3\n");
    const auto firstInput = log.find("] Delete signal: ARCSUCCESSFUL\n");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, lastOutput);
    EXPECT_LT(lastOutput, firstInput);
    EXPECT_EQ(countInLog("] Delete signal: "), 14u);

    // The loop adds all of them again under the new key, so the readings come
    // from the new welder.
    ASSERT_TRUE(waitUntil([&] {
        const json s = signals();
        if (s.size() != 14)
            return false;
        for (const auto& signal : s)
            if (signal["device"] != "10.0.0.7,502")
                return false;
        return true;
    })) << signals().dump();
    sim.admin().setWelder("10.0.0.7,502", {{"current_register", 32767}});
    EXPECT_NEAR(result("getCurrent").get<double>(), 499.99, 0.01);
    EXPECT_EQ(result("setDeviceIpPort", {"10.0.0.7", 502}), 0);
}

// The welder's signals may be left under the old address: registered by an
// earlier weld_agent (this one remembers none of them), or the controller
// was away when the new address came. They move all the same, before a
// welder command is carried out, so the arc goes on and the current is set
// at the new welder alone. Before, the signals stayed where they were: the
// arc went on at the old welder, the current set-point went to the new one.
TEST_F(E2E, ANewWelderAddressMovesTheSignalsLeftAtTheOldOne)
{
    const auto accessible
        = [&](bool expected) { return waitUntil([&] { return result("isHostAccesible") == expected; }); };
    struct Case
    {
        const char* what;
        std::function<void()> before;
        const char* ip;
        int answer;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"signals of an earlier weld_agent",
            [&] {
                agent->kill();
                std::string why;
                ASSERT_TRUE(agent->start(&why)) << why;
                ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
                ASSERT_TRUE(accessible(true));
            },
            "10.0.0.8", 0, [] {}},
        // A controller port nobody listens on; the signals stay registered.
        {"controller away",
            [&] {
                ASSERT_EQ(result("setHost", {"127.0.0.1", 30999}), 0);
            },
            "10.0.0.7", -1,
            [&] {
                ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
                ASSERT_TRUE(accessible(true));
            }},
    };
    ASSERT_TRUE(waitForSignals(14));
    std::string oldKey = kWelderKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        const std::string newKey = std::string(c.ip) + ",502";
        EXPECT_EQ(result("setDeviceIpPort", {c.ip, 502}), c.answer);
        EXPECT_EQ(result("getDeviceIP"), c.ip);
        c.after();

        EXPECT_EQ(result("setWeldingStatus", {1}), 0);
        EXPECT_EQ(result("setCurrent", {180}), 0);
        EXPECT_EQ(welder(newKey)["coils"]["0"], true);
        EXPECT_EQ(welder(newKey)["holding_registers"]["2"], 21447);
        EXPECT_NE(welder(oldKey)["coils"]["0"], true) << "the arc went on at the old welder";
        const json registered = signals();
        EXPECT_EQ(registered.size(), 14u);
        for (const auto& row : kSignalTable)
            EXPECT_EQ(registered[row.name]["device"], newKey) << row.name;
        EXPECT_EQ(result("setWeldingStatus", {2}), 0);
        oldKey = newKey;
    }
}

// A new welder address takes the signals away from the welder at the old
// one, which keeps what it was last told: its arc, gas and wire go off
// first, while the signals still reach it. The move answers 0 only once all
// fourteen signals are at the new address: beside a controller too slow
// for its forty-odd requests within the request time-out it answers -1,
// says so, and the loop finishes it. Before, the old welder kept arc, gas
// and wire on, and beside the slow controller the move answered 0 with
// some of the signals not registered anywhere.
TEST_F(E2E, MovingTheWelderAddressLeavesNoWelderBurning)
{
    struct Case
    {
        const char* what;
        int responseDelayMs;
        const char* ip;
    };
    const Case cases[] = {
        {"controller answering at once", 0, "192.168.0.3"},
        {"controller answering in 150 ms", 150, "192.168.0.4"},
    };
    constexpr int kArc = 0, kGas = 8, kWire = 9;
    ASSERT_TRUE(waitForSignals(14));
    std::string oldKey = kWelderKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string newKey = std::string(c.ip) + ",502";
        const auto signalsAtNewKey = [&] {
            std::size_t n = 0;
            for (const auto& signal : signals())
                n += signal["device"] == newKey;
            return n;
        };
        ASSERT_EQ(result("setGasStatus", {1}), 0);
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        ASSERT_EQ(result("setInchingWireFeed", {1}), 6);

        sim.admin().setResponseDelay(c.responseDelayMs);
        const json answer = result("setDeviceIpPort", {c.ip, 502}, std::chrono::seconds(30));
        const std::size_t movedWhenAnswered = signalsAtNewKey();
        if (c.responseDelayMs == 0) {
            EXPECT_EQ(answer, 0);
        }
        if (answer == 0) {
            EXPECT_EQ(movedWhenAnswered, 14u) << "answered 0 before every signal had moved";
        } else {
            EXPECT_EQ(answer, -1);
            EXPECT_EQ(countInLog("The welder signals move to " + newKey + " once the controller answers"), 1u)
                << agent->output();
        }
        EXPECT_TRUE(waitUntil([&] { return signalsAtNewKey() == 14; }, std::chrono::seconds(30))) << signals().dump();
        sim.admin().setResponseDelay(0);

        const json old = welder(oldKey)["coils"];
        EXPECT_FALSE(old.value(std::to_string(kArc), false)) << "the arc was left on at the old welder";
        EXPECT_FALSE(old.value(std::to_string(kGas), false)) << "the gas was left on at the old welder";
        EXPECT_FALSE(old.value(std::to_string(kWire), false)) << "the wire was left feeding at the old welder";
        EXPECT_EQ(countInLog("Welder switched off before its signals move: arc off, gas off, wire off"),
            c.responseDelayMs == 0 ? 1u : 2u);
        // The commands reach the new welder.
        EXPECT_EQ(result("setWeldingStatus", {1}), 0);
        EXPECT_EQ(welder(newKey)["coils"]["0"], true);
        EXPECT_EQ(result("setWeldingStatus", {2}), 0);
        oldKey = newKey;
    }
}

// A second address given while the signals move to the first: every
// signal ends at the second before any welder command is carried out.
// Before, both answered 0, the move under way registered what it had left
// at the second address and called the move done, and the outputs stayed
// at the first: a switch-on answered 0 lit the welder weld_agent no longer
// reported.
TEST_F(E2E, AddressesGivenOneAfterTheOtherMoveEverySignalToTheLast)
{
    ASSERT_TRUE(waitForSignals(14));
    const std::string first = "192.168.0.9,502";
    const std::string last = "192.168.0.7,1502";
    const auto signalsAt = [&](const std::string& key) {
        std::size_t n = 0;
        for (const auto& signal : signals())
            n += signal["device"] == key;
        return n;
    };
    sim.admin().setResponseDelay(20);
    json firstAnswer;
    std::thread moving([&] { firstAnswer = result("setDeviceIpPort", {"192.168.0.9", 502}, std::chrono::seconds(30)); });
    // Part of the signals at the first address: the move is under way.
    const bool underWay = waitUntil([&] { return signalsAt(first) > 0; }, std::chrono::seconds(10));
    const json lastAnswer = result("setDeviceIpPort", {"192.168.0.7", 1502}, std::chrono::seconds(30));
    moving.join();
    ASSERT_TRUE(underWay) << signals().dump();
    EXPECT_TRUE(firstAnswer == 0 || firstAnswer == -1) << firstAnswer.dump();
    // Answered 0 only once all fourteen are there; on a loaded machine the
    // move may run past the request time (-1) and go on.
    if (lastAnswer == 0) {
        EXPECT_EQ(signalsAt(last), 14u) << signals().dump();
    } else {
        EXPECT_EQ(lastAnswer, -1);
        EXPECT_TRUE(waitUntil([&] { return signalsAt(last) == 14u; }, std::chrono::seconds(60))) << signals().dump();
    }
    sim.admin().setResponseDelay(0);
    ASSERT_EQ(result("setWeldingStatus", {1}), 0);
    EXPECT_EQ(welder(last)["coils"]["0"], true);
    EXPECT_FALSE(welder(first)["coils"].value("0", false)) << "the welder at the first address was lit";
    EXPECT_EQ(result("setWeldingStatus", {2}), 0);
}

// A switch-on of a program whose own turn makes a move of the signals that
// was left due (the controller stood still as the address came) stays on: the move's
// switch-off of the welder at the old address does not come after it.
// Before, the arc at the new address went off a millisecond after its
// switch-on was answered 0.
TEST_F(E2E, ASwitchOnThatMovesTheSignalsItselfStaysOn)
{
    ASSERT_TRUE(waitForSignals(14));
    // A program's start-up: the control loop leaves the move to its
    // commands while it runs.
    ASSERT_EQ(result("addAllModbusSignal"), 0);
    const std::string moved = "192.168.0.7,1502";
    {
        StoppedController stopped(sim.pid());
        EXPECT_EQ(result("setDeviceIpPort", {"192.168.0.7", 1502}, std::chrono::seconds(30)), -1);
    }
    json answer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((answer = result("setWeldingStatus", {1}, std::chrono::seconds(30))) != 0
        && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(answer, 0) << agent->output();
    const auto answered = std::chrono::steady_clock::now();
    // Past the switch-off worker's next look at what is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const json modbus = sim.admin().modbus();
    EXPECT_EQ(modbus["devices"][moved]["coils"]["0"], true) << "the switch-on answered 0 was undone";
    EXPECT_FALSE(firstWrite(coilWrites(modbus, moved, 0), false, answered - std::chrono::milliseconds(200)))
        << "switched off after its switch-on";
    EXPECT_EQ(result("setWeldingStatus", {2}), 0);
}

// A write the controller refuses (it holds no signal of that name) answers
// -1 and logs why, as a reading of such a signal does. Before, the writes
// answered 0.
TEST_F(E2E, AWriteTheControllerRefusesAnswersTheFailure)
{
    ASSERT_TRUE(waitForSignals(14));
    // In another state than idle or running, the loop registers nothing again.
    sim.admin().setRuntimeStatus(1);
    sim.admin().call("clearModbus");
    struct Case
    {
        const char* method;
        json params;
        const char* logged;
    };
    const Case cases[] = {
        {"robotReady", {1}, "robotReady failed: "},
        {"setWeldingStatus", {1}, "setWeldingStatus failed: "},
        {"setGasStatus", {2}, "setGasStatus failed: "},
        {"setInchingWireFeed", {1}, "setInchingWireFeed failed: "},
        {"setReverseWireFeed", {1}, "setReverseWireFeed failed: "},
        {"errReset", {1}, "errReset failed: "},
        {"setPowerWorkingModel", {1, 4}, "setPowerWorkingModel failed: "},
        {"getArcSuccessful", json::array(), "ARCSUCCESSFUL failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(result(c.method, c.params), -1);
        EXPECT_NE(linesWith(c.logged), "");
    }
}

TEST_F(E2E, ANewControllerAddressIsUsedByTheNextPass)
{
    ASSERT_TRUE(waitForSignals(14));
    EXPECT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
    EXPECT_EQ(result("setHost", json{{"ip", "127.0.0.1"}, {"port", 30000}}), 0);
    EXPECT_EQ(result("getHostPort"), 30000);
    EXPECT_TRUE(waitUntil([&] { return countInLog("robot_name_:rob1") >= 2; }));
    EXPECT_EQ(result("isHostAccesible"), true);
    EXPECT_EQ(result("setCurrent", {10}), 0);
}

TEST_F(E2E, ASecondInstanceServesNothingButRunsItsLoop)
{
    ASSERT_TRUE(waitForSignals(14));
    controller_sim_testing::ChildProcess second({"weld_agent", {"30303"}, withPassword({}), ""});
    std::string why;
    ASSERT_TRUE(second.start(&why)) << why;
    // Its loop logs in: on a busy machine a sanitized process takes its time.
    EXPECT_TRUE(second.waitForOutput("robot_name_:rob1", std::chrono::seconds(60))) << second.output();
    // Every call reaches the first instance; the second never got the port.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
    EXPECT_EQ(countInLog("The vendor agreement has been set to ArtenPlus350"), 20u);
    EXPECT_EQ(second.output().find("The vendor agreement has been set to"), std::string::npos);
    EXPECT_TRUE(second.running());
    second.kill();
}

TEST_F(E2E, AControllerOfAnotherVersionIsReported)
{
    ASSERT_TRUE(waitForSignals(14));
    sim.admin().call("setServerVersion", {"3.0"});
    EXPECT_EQ(result("setHost", {"127.0.0.1", 30000}), 0);
    EXPECT_TRUE(waitUntil([&] {
        return result("getHostConnectResult") == "The SDK version is not compatible with the server version";
    })) << agent->output();
    EXPECT_EQ(result("setGasStatus", {1}), -1);
}

TEST_F(E2E, AnswersTheJsonRpcErrorsOverHttp)
{
    EXPECT_EQ(result("testFunction", {41}), 42);
    EXPECT_EQ(call("getBaseInfo")["error"]["code"], -32601);
    EXPECT_EQ(call("getHostIP", json::object())["error"]["message"],
        "invalid parameter: procedure doesn't support named parameter");
    EXPECT_EQ(call("setCurrent", {100.5})["error"]["message"],
        "invalid parameter: must be integer, but is float for parameter 0");
    const json garbage = post("not json");
    EXPECT_EQ(garbage["error"]["code"], -32700);
    EXPECT_EQ(garbage["id"], nullptr);
}

// A flood of new connections that send nothing: a call whose body comes
// only once weld_agent has closed twice as many of them as it keeps is
// answered, and an id sent as -0 comes back so. Before, the call was cut
// unanswered, and its id came back as 0.
TEST_F(E2E, AFloodOfNewConnectionsCutsNoRequestUnderWay)
{
    const std::string call = R"({"jsonrpc":"2.0","id":-0,"method":"testFunction","params":[41]})";
    const std::string head
        = "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(call.size()) + "\r\n\r\n";
    const std::string answer
        = test_support::sentAcrossAFlood(kAgentPort, head + call, head.size(), 2 * 256, "\"result\":42");
    EXPECT_NE(answer.find(R"({"id":-0,"jsonrpc":"2.0","result":42})"), std::string::npos) << answer;
}

// Whether any socket of this machine's network namespace talks to the
// address (IPv4 as /proc/net/tcp writes it: the 32-bit value in host order).
bool anySocketTo(const char* hexAddress)
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(std::string(hexAddress) + ":") != std::string::npos)
            return true;
    }
    return false;
}

// 192.168.1.2, the direct-driver welder's address on its private network.
constexpr const char* kDirectWelderHex = "0201A8C0";

// The direct-driver path, observed through the simulated driver's trace.
using E2EDirectDriver = AgentWithDriverTrace;

TEST_F(E2EDirectDriver, SwitchesThroughTheDriverWithAHeartbeat)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setVendorName", {"AOTAI"}), 0);
    EXPECT_EQ(result("getVendorName"), "ArtenPlus350");
    ASSERT_TRUE(waitUntil([&] { return trace.count("robotIsReady(true)") >= 5; }));
    // The driver was told to connect to the welder's private address; nothing
    // on this machine may try to reach it.
    EXPECT_EQ(trace.count("connect(192.168.1.2,502,0)"), 1u);
    EXPECT_FALSE(anySocketTo(kDirectWelderHex));
    // One heartbeat of about 200 ms: no two beats close together (as two
    // heartbeat threads would give), and no long gaps on average.
    const auto beats = trace.stamps("robotIsReady(true)");
    for (std::size_t i = 1; i < beats.size(); ++i)
        EXPECT_GE(beats[i] - beats[i - 1], 150) << "beat " << i;
    EXPECT_LE((beats.back() - beats.front()) / static_cast<double>(beats.size() - 1), 400.0);

    sim.admin().call("clearModbusCommands");
    EXPECT_EQ(result("setCurrent", {200}), 0);
    EXPECT_EQ(result("setWeldingStatus", {1}), 0);
    EXPECT_EQ(result("setInchingWireFeed", {1}), 0);
    EXPECT_TRUE(customCommands().empty()); // nothing went through the controller
    EXPECT_NE(welder()["coils"]["0"], true);
    // Readings ask the controller first, then the driver fills the value.
    EXPECT_EQ(result("getCurrent"), 200.0);
    // Commands without a driver call still go to the controller's signals.
    EXPECT_EQ(result("errReset", {1}), 0);
    EXPECT_EQ(welder()["coils"]["11"], true);

    ASSERT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
    const auto stopped = trace.count("robotIsReady(true)");
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_EQ(trace.count("robotIsReady(true)"), stopped);
    EXPECT_EQ(result("setWeldingStatus", {1}), 0);
    EXPECT_EQ(welder()["coils"]["0"], true);

    const auto calls = trace.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "createWeldingMachine(0)");
    EXPECT_EQ(calls[1], "connect(192.168.1.2,502,0)");
    EXPECT_EQ(calls[2], "robotReady()");
    EXPECT_EQ(calls[3], "setWorkingMode(3)");
    for (const char* call : {"givenCurrent(200)", "startWelding()", "startWireFeed()"})
        EXPECT_EQ(trace.count(call), 1u) << call;
}

} // namespace
