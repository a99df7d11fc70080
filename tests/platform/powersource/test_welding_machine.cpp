#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include "powersource/welding_machine.h"

namespace {

TEST(WeldingMachine, RecordsTheCallsWithTheirArguments)
{
    WeldingMachine machine;
    machine.createWeldingMachine(WeldingMachineType::DigitalInverter);
    machine.connect("192.168.1.2", 502, 0);
    machine.robotReady();
    machine.setWorkingMode(WorkingMode::RobotNetwork);
    bool ready = true;
    machine.robotIsReady(ready);
    machine.givenCurrent(200.0);
    machine.givenVoltage(20.5);
    EXPECT_EQ(machine.calls(),
        (std::vector<std::string>{"createWeldingMachine(0)", "connect(192.168.1.2,502,0)", "robotReady()",
            "setWorkingMode(3)", "robotIsReady(true)", "givenCurrent(200)", "givenVoltage(20.5)"}));
    const auto state = machine.state();
    EXPECT_TRUE(state.connected);
    EXPECT_EQ(state.mode, WorkingMode::RobotNetwork);
    EXPECT_EQ(state.port, 502);
}

// The open sockets of this process.
std::size_t openSockets()
{
    std::size_t sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        sockets += !error && target.string().rfind("socket:", 0) == 0;
    }
    return sockets;
}

// The welder's address is on a private network no test machine may reach:
// the driver keeps the whole session inside the process.
TEST(WeldingMachine, OpensNoSocketForAWholeSession)
{
    const std::size_t before = openSockets();
    WeldingMachine machine;
    machine.createWeldingMachine(WeldingMachineType::DigitalInverter);
    machine.connect("192.168.1.2", 502, 0);
    machine.robotReady();
    machine.setWorkingMode(WorkingMode::RobotNetwork);
    machine.givenCurrent(180.0);
    machine.startWelding();
    double current = 0.0;
    machine.weldingCurrent(current);
    EXPECT_EQ(openSockets(), before);
}

TEST(WeldingMachine, SwitchesFollowStartAndStop)
{
    struct Case
    {
        int (WeldingMachine::*start)();
        int (WeldingMachine::*stop)();
        bool WeldingMachine::State::*field;
    };
    const Case cases[] = {
        {&WeldingMachine::startWelding, &WeldingMachine::stopWelding, &WeldingMachine::State::welding},
        {&WeldingMachine::startGas, &WeldingMachine::stopGas, &WeldingMachine::State::gas},
        {&WeldingMachine::startWireFeed, &WeldingMachine::stopWireFeed, &WeldingMachine::State::wireFeed},
        {&WeldingMachine::startWireFeedBack, &WeldingMachine::stopWireFeedBack, &WeldingMachine::State::wireFeedBack},
    };
    WeldingMachine machine;
    for (const auto& c : cases) {
        EXPECT_EQ((machine.*c.start)(), 0);
        EXPECT_TRUE(machine.state().*c.field);
        EXPECT_EQ((machine.*c.stop)(), 0);
        EXPECT_FALSE(machine.state().*c.field);
    }
}

TEST(WeldingMachine, ActualValuesFollowTheSetPointsOnlyWhileWelding)
{
    WeldingMachine machine;
    machine.connect("192.168.1.2", 502, 0);
    machine.givenCurrent(180.0);
    machine.givenVoltage(21.0);
    double current = 123.0; // the caller's raw reading is replaced
    double voltage = 7.0;
    machine.weldingCurrent(current);
    machine.weldingVoltage(voltage);
    EXPECT_EQ(current, 0.0);
    EXPECT_EQ(voltage, 0.0);
    machine.startWelding();
    machine.weldingCurrent(current);
    machine.weldingVoltage(voltage);
    EXPECT_EQ(current, 180.0);
    EXPECT_EQ(voltage, 21.0);
    EXPECT_EQ(machine.calls()[3], "weldingCurrent(123)");
}

// The heartbeat calls robotIsReady five times a second for as long as the
// welder is driven, and every change of welder calls the driver too: what
// it keeps of its calls must not grow with them once its window is full.
// Judged by the heap in use, which this thread alone moves here. Before,
// the window held 4,096 calls: the service's memory grew with every call
// for the first quarter of an hour of heartbeat, some 200 KB here.
TEST(WeldingMachine, KeepsABoundedWindowButCountsEveryCall)
{
    WeldingMachine machine;
    bool ready = true;
    const auto heartbeats = [&](int count) {
        for (int i = 0; i < count; ++i)
            machine.robotIsReady(ready);
    };
    heartbeats(1000);
    const auto inUse = static_cast<long long>(mallinfo2().uordblks);
    heartbeats(20000);
    EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - inUse, 16 * 1024) << "bytes more in use";
    EXPECT_EQ(machine.callCount("robotIsReady"), 21000u);
    EXPECT_LT(machine.calls().size(), 1000u);
    EXPECT_EQ(machine.calls().back(), "robotIsReady(true)");
    EXPECT_EQ(machine.callCount("connect"), 0u);
}

TEST(WeldingMachine, AppendsCallsToTheTraceFileNamedInTheEnvironment)
{
    // One file per process: ctest runs test cases side by side.
    const std::string path = ::testing::TempDir() + "powersource_trace_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    setenv("POWERSOURCE_SIM_TRACE", path.c_str(), 1);
    {
        WeldingMachine machine;
        machine.startGas();
    }
    unsetenv("POWERSOURCE_SIM_TRACE");
    std::ifstream trace(path);
    long long stamp = 0;
    std::string call;
    ASSERT_TRUE(trace >> stamp >> call);
    EXPECT_GT(stamp, 0);
    EXPECT_EQ(call, "startGas()");
}

// One file per process: ctest runs test cases side by side.
std::string tracePath(const std::string& stem)
{
    return ::testing::TempDir() + stem + "_" + std::to_string(getpid()) + ".txt";
}

// A welder that once heard the robot's heartbeat ends its arc and gas when
// the robot falls silent for more than a second or says it is not ready; one
// that was never armed, or that is started again after the loss, welds on.
TEST(WeldingMachine, EndsArcAndGasWhenTheRobotIsNoLongerReady)
{
    struct Case
    {
        const char* name;
        std::function<void(WeldingMachine&)> robot;
        bool weldingAfter;
    };
    bool ready = true;
    bool notReady = false;
    const Case cases[] = {
        {"heartbeat stops", [&](WeldingMachine& m) { m.robotIsReady(ready); }, false},
        {"robot says not ready",
            [&](WeldingMachine& m) {
                m.robotIsReady(ready);
                m.robotIsReady(notReady);
            },
            false},
        {"never armed: no heartbeat at all", [](WeldingMachine& m) { m.robotReady(); }, true},
    };
    // Side by side, so that one wait serves every case.
    std::vector<std::unique_ptr<WeldingMachine>> machines;
    for (const Case& c : cases) {
        auto machine = std::make_unique<WeldingMachine>();
        machine->connect("192.168.1.2", 502, 0);
        machine->startGas();
        machine->startWelding();
        c.robot(*machine);
        machines.push_back(std::move(machine));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(WeldingMachine::kRobotReadyTimeoutMs + 300));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        WeldingMachine& machine = *machines[i];
        const auto state = machine.state();
        EXPECT_EQ(state.welding, cases[i].weldingAfter);
        EXPECT_EQ(state.gas, cases[i].weldingAfter);
        double current = 0.0;
        machine.givenCurrent(180.0);
        machine.weldingCurrent(current);
        EXPECT_EQ(current, cases[i].weldingAfter ? 180.0 : 0.0) << "no arc, no current";
        // Started again, the welder welds until it is armed and lost anew.
        machine.startWelding();
        EXPECT_TRUE(machine.state().welding);
    }
}

// What the welder did, told from its trace alone (the driver's process may
// be gone): the calls up to the given time and the robot-ready rule then.
TEST(WeldingMachine, TheTraceTellsTheWelderAtAnyTime)
{
    const std::string path = tracePath("powersource_replay");
    {
        std::ofstream trace(path);
        trace << "1000 createWeldingMachine(0)\n"
                 "1000 connect(192.168.1.2,502,0)\n"
                 "1010 setWorkingMode(3)\n"
                 "1100 robotIsReady(true)\n"
                 "1150 givenCurrent(180.5)\n"
                 "1200 startGas()\n"
                 "1300 startWelding()\n"
                 "1500 robotIsReady(true)\n"
                 "not a call\n"
                 "3000 startWelding()\n"
                 "3100 robotIsReady(true)\n"
                 "3200 startGas()\n"
                 "3300 robotIsReady(false)\n"
                 "4000 robotIsReady(true)\n"
                 "4000 startWelding()\n"
                 "4900 stopWelding()\n";
    }
    struct Moment
    {
        long long atMs;
        bool robotReady;
        bool gas;
        bool welding;
    };
    const Moment moments[] = {
        {999, false, false, false}, // nothing heard yet
        {1250, true, true, false},
        {1400, true, true, true},
        {2500, true, true, true}, // exactly a second of silence is not yet too long
        {2501, false, false, false},
        {3000, false, false, true}, // started again after the loss
        {3250, true, true, true},
        {3300, false, false, false}, // the robot says it is not ready
        {4500, true, false, true},
        {4950, true, false, false},
        {9000, false, false, false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.atMs);
        const auto state = WeldingMachine::stateFromTrace(path, m.atMs);
        EXPECT_EQ(state.robotReady, m.robotReady);
        EXPECT_EQ(state.gas, m.gas);
        EXPECT_EQ(state.welding, m.welding);
    }
    const auto later = WeldingMachine::stateFromTrace(path, 9000);
    EXPECT_TRUE(later.connected);
    EXPECT_EQ(later.ip, "192.168.1.2");
    EXPECT_EQ(later.mode, WorkingMode::RobotNetwork);
    EXPECT_EQ(later.givenCurrent, 180.5);

    const auto none = WeldingMachine::stateFromTrace(tracePath("powersource_no_such_trace"), 9000);
    EXPECT_FALSE(none.created);
    EXPECT_FALSE(none.welding);
}

// The driver and its trace tell the same welder, set-points to the last bit.
TEST(WeldingMachine, TheTraceReplaysIntoTheDriversOwnState)
{
    const std::string path = tracePath("powersource_same_welder");
    std::remove(path.c_str());
    setenv("POWERSOURCE_SIM_TRACE", path.c_str(), 1);
    WeldingMachine machine;
    unsetenv("POWERSOURCE_SIM_TRACE");
    machine.createWeldingMachine(WeldingMachineType::DigitalInverter);
    machine.connect("192.168.1.2", 502, 0);
    machine.setWorkingMode(WorkingMode::RobotNetwork);
    bool ready = true;
    machine.robotIsReady(ready);
    machine.givenCurrent(0.1 + 0.2);
    machine.givenVoltage(22.123456789);
    machine.startGas();
    machine.startWelding();
    machine.startWireFeedBack();

    const long long now = WeldingMachine::clockMs();
    const auto live = machine.state();
    const auto replayed = WeldingMachine::stateFromTrace(path, now);
    EXPECT_EQ(replayed.created, live.created);
    EXPECT_EQ(replayed.connected, live.connected);
    EXPECT_EQ(replayed.ip, live.ip);
    EXPECT_EQ(replayed.port, live.port);
    EXPECT_EQ(replayed.mode, live.mode);
    EXPECT_EQ(replayed.robotReady, live.robotReady);
    EXPECT_EQ(replayed.welding, live.welding);
    EXPECT_EQ(replayed.gas, live.gas);
    EXPECT_EQ(replayed.wireFeed, live.wireFeed);
    EXPECT_EQ(replayed.wireFeedBack, live.wireFeedBack);
    EXPECT_EQ(replayed.givenCurrent, live.givenCurrent);
    EXPECT_EQ(replayed.givenVoltage, live.givenVoltage);
    EXPECT_TRUE(replayed.welding);
    // Without the heartbeat the welder stops a second later, also in the trace.
    EXPECT_FALSE(WeldingMachine::stateFromTrace(path, now + WeldingMachine::kRobotReadyTimeoutMs + 100).welding);
}

} // namespace
