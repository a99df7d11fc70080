#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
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

TEST(WeldingMachine, KeepsABoundedWindowButCountsEveryCall)
{
    WeldingMachine machine;
    bool ready = true;
    for (int i = 0; i < 5000; ++i)
        machine.robotIsReady(ready);
    EXPECT_EQ(machine.callCount("robotIsReady"), 5000u);
    EXPECT_LT(machine.calls().size(), 5000u);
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

} // namespace
