// The device model without a controller: protocol selection, result codes,
// set-point ranges and the direct-driver path with its heartbeat.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "device/device_operation_model.h"
#include "support/silent_listener.h"

using agent_test::DriverTrace;
using agent_test::waitUntil;

namespace {

class ModelWithoutController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        trace.path = agent_test::processTempPath(
            std::string("driver_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::remove(trace.path.c_str());
        setenv("POWERSOURCE_SIM_TRACE", trace.path.c_str(), 1);
        ::testing::internal::CaptureStdout();
        model = std::make_unique<DeviceOperationModel>(weld_agent::ControllerCredentials{"velk", "s3cret-pw"});
        startupLog = ::testing::internal::GetCapturedStdout();
        unsetenv("POWERSOURCE_SIM_TRACE");
    }

    std::string logOf(const std::function<void()>& action)
    {
        ::testing::internal::CaptureStdout();
        action();
        return ::testing::internal::GetCapturedStdout();
    }

    DriverTrace trace;
    std::string startupLog;
    std::unique_ptr<DeviceOperationModel> model;
};

struct Command
{
    const char* name;
    std::function<double(DeviceOperationModel&)> run;
    // What it answers while weld_agent drives no welder: 1 (1.0), but a
    // reading of an input, where 1 would read as the arc burning, says that
    // there is none to read.
    double withoutWelder = 1;
};

const Command kCommands[] = {
    {"robotReady", [](DeviceOperationModel& m) { return m.robotReady(1); }},
    {"setWeldingStatus", [](DeviceOperationModel& m) { return m.setWeldingStatus(1); }},
    {"setGasStatus", [](DeviceOperationModel& m) { return m.setGasStatus(2); }},
    {"setInchingWireFeed", [](DeviceOperationModel& m) { return m.setInchingWireFeed(1); }},
    {"setReverseWireFeed", [](DeviceOperationModel& m) { return m.setReverseWireFeed(1); }},
    {"errReset", [](DeviceOperationModel& m) { return m.errReset(1); }},
    {"setCurrent", [](DeviceOperationModel& m) { return m.setCurrent(180); }},
    {"setVoltage", [](DeviceOperationModel& m) { return m.setVoltage(20); }},
    {"setVoltageSeparationModel", [](DeviceOperationModel& m) { return m.setVoltageSeparationModel(20); }},
    {"resetAddrToZero", [](DeviceOperationModel& m) { return m.resetAddrToZero(2); }},
    {"setPowerWorkingModel", [](DeviceOperationModel& m) { return m.setPowerWorkingModel(1, 4); }},
    {"setPowerWorkingModelBadType", [](DeviceOperationModel& m) { return m.setPowerWorkingModel(1, 5); }},
    {"getArcSuccessful", [](DeviceOperationModel& m) { return m.getArcSuccessful(); }, DeviceOperationModel::kWelderNotDriven},
    {"getInWeldingStatus", [](DeviceOperationModel& m) { return m.getInWeldingStatus(); }, DeviceOperationModel::kWelderNotDriven},
    {"getCommunicationReady", [](DeviceOperationModel& m) { return m.getCommunicationReady(); }, DeviceOperationModel::kWelderNotDriven},
    {"checkAllModbusSignal", [](DeviceOperationModel& m) { return m.checkAllModbusSignal({}); }},
    {"deleteAllModbusSignal", [](DeviceOperationModel& m) { return m.deleteAllModbusSignal(); }},
    {"getCurrent", [](DeviceOperationModel& m) { return m.getCurrent(); }},
    {"getVoltage", [](DeviceOperationModel& m) { return m.getVoltage(); }},
};

TEST_F(ModelWithoutController, StartsWithTheDefaultProtocolAndAddresses)
{
    EXPECT_NE(startupLog.find("Set the vendor agreement to ArtenPlus350"), std::string::npos) << startupLog;
    EXPECT_NE(startupLog.find("The velk control is not connected: 127.0.0.1,30004"), std::string::npos);
    EXPECT_EQ(model->getVendorName(), "ArtenPlus350");
    EXPECT_EQ(model->supportedVendors(), (std::set<std::string>{"ArtenPlus350"}));
    EXPECT_EQ(model->getHostIP(), "127.0.0.1");
    EXPECT_EQ(model->getHostPort(), 30004);
    EXPECT_EQ(model->getDeviceIP(), "192.168.0.2");
    EXPECT_EQ(model->getDevicePort(), 502);
    EXPECT_EQ(model->getDeviceIpPort(), "192.168.0.2,502");
    EXPECT_EQ(model->getHostConnectResult(), "Host: OK");
    EXPECT_FALSE(model->isHostAccesible());
}

TEST_F(ModelWithoutController, LogLinesCarryTimeAndSource)
{
    const std::string log = logOf([&] { model->setVendorName("ArtenPlus350"); });
    // "[YYYY-MM-DD hh:mm:ss] [<file>:<line>] message"
    ASSERT_GE(log.size(), 24u);
    EXPECT_EQ(log[0], '[');
    EXPECT_EQ(log.substr(20, 3), "] [");
    EXPECT_NE(log.find("device_operation_model.cpp:"), std::string::npos);
    EXPECT_NE(log.find("] The vendor agreement has been set to ArtenPlus350\n"), std::string::npos) << log;
}

TEST_F(ModelWithoutController, CommandsAnswerMinusOneWhileTheControllerIsUnreachable)
{
    for (const auto& command : kCommands) {
        const std::string log = logOf([&] { EXPECT_EQ(command.run(*model), -1) << command.name; });
        EXPECT_NE(log.find("The velk control is not connected: 127.0.0.1,30004"), std::string::npos) << command.name;
    }
    EXPECT_EQ(model->addAllModbusSignal(), 0); // answers 0 whatever the check found
}

TEST_F(ModelWithoutController, AnUnknownVendorLeavesNoProtocol)
{
    const std::string log = logOf([&] { EXPECT_EQ(model->setVendorName("Atsen 350"), -1); });
    EXPECT_NE(log.find("Set the vendor agreement to Atsen 350error!"), std::string::npos) << log;
    EXPECT_EQ(model->getVendorName(), "");
    for (const auto& command : kCommands)
        EXPECT_EQ(command.run(*model), command.withoutWelder) << command.name;
    EXPECT_EQ(model->deviceIsConnectedNormally(), 1);

    // An empty name without a protocol is accepted; a known name brings it back.
    EXPECT_EQ(model->setVendorName(""), 0);
    EXPECT_EQ(model->setVendorName("ArtenPlus350"), 0);
    EXPECT_EQ(model->getVendorName(), "ArtenPlus350");
    EXPECT_EQ(model->setCurrent(100), -1);
}

TEST_F(ModelWithoutController, SetPointsOutsideTheFullScaleAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<int(DeviceOperationModel&)> run;
    };
    const Case cases[] = {
        {"current -1", [](DeviceOperationModel& m) { return m.setCurrent(-1); }},
        {"current 551", [](DeviceOperationModel& m) { return m.setCurrent(551); }},
        {"current 600", [](DeviceOperationModel& m) { return m.setCurrent(600); }},
        {"voltage -1", [](DeviceOperationModel& m) { return m.setVoltage(-1); }},
        {"voltage 51", [](DeviceOperationModel& m) { return m.setVoltage(51); }},
        {"separate voltage -1", [](DeviceOperationModel& m) { return m.setVoltageSeparationModel(-1); }},
        {"separate voltage 51", [](DeviceOperationModel& m) { return m.setVoltageSeparationModel(51); }},
    };
    // In direct-driver mode every in-range set-point reaches the driver, so the
    // trace shows that refused ones did not.
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    for (const auto& c : cases)
        EXPECT_EQ(c.run(*model), -3) << c.name;
    EXPECT_EQ(model->setCurrent(550), 0);
    EXPECT_EQ(model->setVoltage(0), 0);
    model->disconnect();
    for (const auto& call : trace.calls())
        EXPECT_TRUE(call == "givenCurrent(550)" || call == "givenVoltage(0)" || call.rfind("given", 0) != 0) << call;
}

TEST_F(ModelWithoutController, DirectDriverSelectionConnectsTheWelderAndStartsTheHeartbeat)
{
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    // The welder watches the heartbeat from the selection on: an arc struck
    // at once goes out also when weld_agent dies before its thread beats.
    EXPECT_GE(trace.count("robotIsReady(true)"), 1u);
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    // The protocol stays; only the commands change their road.
    EXPECT_EQ(model->getVendorName(), "ArtenPlus350");
    ASSERT_TRUE(waitUntil([&] { return trace.count("robotIsReady(true)") >= 10; }, std::chrono::seconds(30)));
    model->disconnect();

    const auto calls = trace.calls();
    const std::vector<std::string> selection
        = {"createWeldingMachine(0)", "connect(192.168.1.2,502,0)", "robotReady()", "setWorkingMode(3)"};
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), selection);
    ASSERT_EQ(trace.count("connect(192.168.1.2,502,0)"), 2u);

    // One heartbeat, not two: successive beats are about 200 ms apart. The
    // first selection's heartbeat beats on until the second selection has
    // given its own beat and stopped it, which on a loaded machine may take
    // 200 ms and more: two beats after the second selection's own, the
    // beats are the second heartbeat's alone.
    const auto secondConnect
        = std::find(std::find(calls.begin(), calls.end(), selection[1]) + 1, calls.end(), selection[1]);
    const auto beforeTheSecondSelection
        = static_cast<std::size_t>(std::count(calls.begin(), secondConnect, std::string("robotIsReady(true)")));
    const auto beats = trace.stamps("robotIsReady(true)");
    for (std::size_t i = beforeTheSecondSelection + 4; i < beats.size(); ++i)
        EXPECT_GE(beats[i] - beats[i - 1], 150) << "beat " << i;
}

TEST_F(ModelWithoutController, DirectDriverTakesTheSwitchesAndSetPoints)
{
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    EXPECT_EQ(model->setCurrent(200), 0);
    EXPECT_EQ(model->setVoltage(20), 0);
    EXPECT_EQ(model->setVoltageSeparationModel(21), 0);
    EXPECT_EQ(model->setWeldingStatus(1), 0);
    EXPECT_EQ(model->setWeldingStatus(2), 0);
    EXPECT_EQ(model->setGasStatus(1), 0);
    EXPECT_EQ(model->setGasStatus(2), 0);
    EXPECT_EQ(model->setInchingWireFeed(1), 0); // 0 here, 6 through the controller
    EXPECT_EQ(model->setInchingWireFeed(0), 0);
    EXPECT_EQ(model->setReverseWireFeed(1), 0);
    EXPECT_EQ(model->setReverseWireFeed(2), 0);
    EXPECT_EQ(model->robotReady(2), 0);
    // Commands without a driver call, and the readings, still need the controller.
    EXPECT_EQ(model->errReset(1), -1);
    EXPECT_EQ(model->resetAddrToZero(1), -1);
    EXPECT_EQ(model->setPowerWorkingModel(1, 4), -1);
    EXPECT_EQ(model->getCurrent(), -1.0);
    model->disconnect();

    std::vector<std::string> commands;
    for (const auto& call : trace.calls())
        if (call != "robotIsReady(true)")
            commands.push_back(call);
    const std::vector<std::string> expected = {"createWeldingMachine(0)", "connect(192.168.1.2,502,0)", "robotReady()",
        "setWorkingMode(3)", "givenCurrent(200)", "givenVoltage(20)", "givenVoltage(21)", "startWelding()",
        "stopWelding()", "startGas()", "stopGas()", "startWireFeed()", "stopWireFeed()", "startWireFeedBack()",
        "stopWireFeedBack()", "robotIsReady(false)"};
    EXPECT_EQ(commands, expected);
}

TEST_F(ModelWithoutController, AnotherVendorStopsTheHeartbeat)
{
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    ASSERT_TRUE(waitUntil([&] { return trace.count("robotIsReady(true)") >= 2; }));
    ASSERT_EQ(model->setVendorName("ArtenPlus350"), 0);
    const auto beats = trace.count("robotIsReady(true)");
    // setVendorName returns only after the heartbeat ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_EQ(trace.count("robotIsReady(true)"), beats);
    EXPECT_EQ(model->setCurrent(200), -1); // back on the controller's signals
}

// A selection that selects no welder, made while the direct driver is in
// use, leaves no welder driven: its heartbeat stops, so a welder command may
// neither reach the driver (the welder drops the arc without a heartbeat)
// nor answer 0. Before, the driver kept the commands and answered 0.
TEST_F(ModelWithoutController, LeavingTheDirectDriverForNoWelderLeavesNoneDriven)
{
    struct Case
    {
        const char* what;
        std::string vendor;
        int answer;
    };
    const Case cases[] = {
        {"a machine name weld_agent does not know", "Atsen 350", -1},
        // Without a protocol since the case before.
        {"an empty name", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(model->setVendorName("AOTAI"), 0);
        ASSERT_TRUE(waitUntil([&] { return trace.count("robotIsReady(true)") >= 2; }));
        EXPECT_EQ(model->setVendorName(c.vendor), c.answer);
        const std::size_t driverCalls = trace.calls().size();
        EXPECT_EQ(model->getVendorName(), "");
        for (const auto& command : kCommands)
            EXPECT_EQ(command.run(*model), command.withoutWelder) << command.name;
        EXPECT_EQ(trace.calls().size(), driverCalls) << "a command or a beat reached the driver";
    }
}

TEST_F(ModelWithoutController, ControllerAndWelderAddresses)
{
    EXPECT_EQ(model->setHost("127.0.0.1", 30004), 0);
    EXPECT_EQ(model->setHost("127.0.0.1", 30005), 0);
    EXPECT_EQ(model->getHostPort(), 30005);

    // The address it drives: the signals of a controller weld_agent has not
    // been logged into may name another, and without a controller they
    // cannot move there yet.
    const std::string same = logOf([&] { EXPECT_EQ(model->setDeviceIpPort("192.168.0.2", 502), -1); });
    EXPECT_EQ(same.find("Set ip,port success"), std::string::npos) << same;
    EXPECT_NE(same.find("The welder signals move to 192.168.0.2,502 once the controller answers"), std::string::npos)
        << same;
    // Without a controller the signals cannot move yet: -1, and the address
    // is kept for the move once the controller is there.
    const std::string log = logOf([&] { EXPECT_EQ(model->setDeviceIpPort("10.0.0.5", 502), -1); });
    EXPECT_NE(log.find("Set ip,port success: 10.0.0.5,502"), std::string::npos) << log;
    EXPECT_NE(log.find("The welder signals move to 10.0.0.5,502 once the controller answers"), std::string::npos)
        << log;
    EXPECT_EQ(model->getDeviceIP(), "10.0.0.5");
    EXPECT_EQ(model->getDeviceIpPort(), "10.0.0.5,502");
    // The same address again tries the move still due.
    EXPECT_EQ(model->setDeviceIpPort("10.0.0.5", 502), -1);
}

TEST_F(ModelWithoutController, RefusesAddressesThatAreNotIpv4AndAPort)
{
    struct Case
    {
        std::string ip;
        int port;
        bool accepted;
    };
    const std::string forged = std::string(30000, '1') + "\n[2026-01-01 00:00:00] [x:1] forged" + std::string(1, '\0');
    const Case cases[] = {
        {"10.0.0.5", 502, true},
        {"255.255.255.255", 65535, true},
        {"0.0.0.0", 1, true},
        {"10.0.0.5", 0, false},
        {"10.0.0.5", 65536, false},
        {"10.0.0.256", 502, false},
        {"10.0.0", 502, false},
        {"10.0.0.5.6", 502, false},
        {"10..0.5", 502, false},
        {"10.0.0.5 ", 502, false},
        {"welder.local", 502, false},
        {"", 502, false},
        {"0010.0.0.5", 502, false},
        {forged, 502, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip.substr(0, 40) + " " + std::to_string(c.port));
        EXPECT_EQ(DeviceOperationModel::isDottedIpv4(c.ip) && DeviceOperationModel::isPort(c.port), c.accepted);
        if (c.accepted)
            continue;
        const std::string log = logOf([&] {
            EXPECT_EQ(model->setDeviceIpPort(c.ip, c.port), -3);
            EXPECT_EQ(model->setHost(c.ip, c.port), -3);
        });
        EXPECT_EQ(log, "");
    }
    EXPECT_EQ(model->getDeviceIpPort(), "192.168.0.2,502");
    EXPECT_EQ(model->getHostIP(), "127.0.0.1");
    EXPECT_EQ(model->getHostPort(), 30004);
}

// Leading zeros spell the same number: the address is held in its plain
// form, whoever compares it (the device key, the controllers known).
TEST_F(ModelWithoutController, HoldsAnAddressInItsPlainForm)
{
    const struct
    {
        const char* written;
        const char* plain;
    } cases[] = {
        {"192.168.000.002", "192.168.0.2"},
        {"010.001.000.099", "10.1.0.99"},
        {"000.000.000.000", "0.0.0.0"},
        {"192.168.0.2", "192.168.0.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(DeviceOperationModel::plainIpv4(c.written), std::optional<std::string>(c.plain));
    }
    EXPECT_EQ(model->setDeviceIpPort("010.000.000.005", 502), -1);
    EXPECT_EQ(model->getDeviceIpPort(), "10.0.0.5,502");
    // The same address written plain: the move still due is tried again,
    // not a new one.
    const std::string log = logOf([&] { EXPECT_EQ(model->setDeviceIpPort("10.0.0.5", 502), -1); });
    EXPECT_EQ(log.find("Set ip,port success"), std::string::npos) << log;
}

TEST_F(ModelWithoutController, LogLinesCarryNoRawControlCharacters)
{
    // A vendor name is caller text that reaches the log as it came.
    const std::string log = logOf([&] { model->setVendorName("x\n[forged] line\r\x1b[2J"); });
    // Every line is one of the model's own, time stamp first.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("[20", 0), 0u) << line;
    EXPECT_NE(log.find("x\\x0A[forged] line\\x0D\\x1B[2J"), std::string::npos) << log;
}

TEST_F(ModelWithoutController, TheLoopRetriesAndKeepsThePasswordOutOfTheLog)
{
    // A loopback port nobody listens on.
    model->setHost("127.0.0.1", 1);
    ::testing::internal::CaptureStdout();
    std::thread loop([&] { model->exec(); });
    // The first pass ends with the failed attempt's result.
    const bool attempted
        = waitUntil([&] { return model->getHostConnectResult() == "The connection to the host is denied"; });
    model->stop();
    loop.join();
    const std::string log = ::testing::internal::GetCapturedStdout();

    std::size_t lines = 0;
    for (auto at = log.find("The velk control is not connected: 127.0.0.1,1\n"); at != std::string::npos;
         at = log.find("The velk control is not connected: 127.0.0.1,1\n", at + 1))
        ++lines;
    ASSERT_TRUE(attempted) << log;
    EXPECT_GE(lines, 2u) << log; // two per pass, around the connection attempt
    EXPECT_EQ(log.find("s3cret-pw"), std::string::npos);
}

// An end signal can come before the control loop has started. A loop that
// started after it would log in and keep the session until the service is
// killed: it ends at once instead and never calls the controller.
TEST_F(ModelWithoutController, AStopBeforeTheLoopStartsIsKept)
{
    test_support::SilentListener controller;
    ASSERT_TRUE(controller.listening());
    model->setHost("127.0.0.1", controller.port());
    model->stop();
    auto loop = std::async(std::launch::async, [&] { return model->exec(); });
    const bool ended = loop.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Frees a loop that did not keep the first stop.
    model->stop();
    loop.wait();
    EXPECT_TRUE(ended) << "the loop ran on after the stop";
    EXPECT_FALSE(controller.called()) << "the loop called the controller after the stop";
}

TEST_F(ModelWithoutController, ConcurrentCommandsAndHeartbeatDoNotDeadlock)
{
    ASSERT_EQ(model->setVendorName("AOTAI"), 0);
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                model->setCurrent(i);
                if (t == 0 && i % 10 == 0)
                    model->setVendorName(i % 20 ? "AOTAI" : "ArtenPlus350");
            }
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(model->disconnect(), 0);
}

} // namespace

namespace {

// The welder weld_agent names as the one that carries its commands out:
// every change of protocol, of address, of controller and to or from the
// direct driver changes the name, so that a run that began with one welder
// tells, in one question, that another would carry its next command out;
// and so does every selection of the welder driven, its address or its
// controller again (the direct driver's makes its welder anew), through
// the selection named with each welder, so that a change and back is told
// too. A change of the welder behind the signals leaves the direct
// driver's named as it was. An address refused is no selection.
TEST_F(ModelWithoutController, TheDrivenWelderIsNamedWholeAndEveryChangeRenamesIt)
{
    struct Step
    {
        const char* what;
        std::function<void(DeviceOperationModel&)> change;
        const char* named;
    };
    const Step steps[] = {
        {"at the start", [](DeviceOperationModel&) {},
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 1"},
        {"another welder address", [](DeviceOperationModel& m) { m.setDeviceIpPort("192.168.0.7", 1502); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:30004 since selection 2"},
        {"an address refused", [](DeviceOperationModel& m) { m.setDeviceIpPort("192.168.0", 502); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:30004 since selection 2"},
        {"the direct driver", [](DeviceOperationModel& m) { m.setVendorName("AOTAI"); },
            "the direct driver's welder AOTAI at 192.168.1.2:502 since selection 3, its readings from ArtenPlus350 "
            "at 192.168.0.7:1502 behind the controller at 127.0.0.1:30004 since selection 3"},
        {"the direct driver again", [](DeviceOperationModel& m) { m.setVendorName("AOTAI"); },
            "the direct driver's welder AOTAI at 192.168.1.2:502 since selection 4, its readings from ArtenPlus350 "
            "at 192.168.0.7:1502 behind the controller at 127.0.0.1:30004 since selection 3"},
        {"another controller", [](DeviceOperationModel& m) { m.setHost("127.0.0.1", 9); },
            "the direct driver's welder AOTAI at 192.168.1.2:502 since selection 4, its readings from ArtenPlus350 "
            "at 192.168.0.7:1502 behind the controller at 127.0.0.1:9 since selection 5"},
        {"back to the protocol", [](DeviceOperationModel& m) { m.setVendorName("ArtenPlus350"); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:9 since selection 6"},
        {"the protocol again", [](DeviceOperationModel& m) { m.setVendorName("ArtenPlus350"); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:9 since selection 7"},
        {"the controller again", [](DeviceOperationModel& m) { m.setHost("127.0.0.1", 9); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:9 since selection 8"},
        {"the welder address again", [](DeviceOperationModel& m) { m.setDeviceIpPort("192.168.0.7", 1502); },
            "ArtenPlus350 at 192.168.0.7:1502 behind the controller at 127.0.0.1:9 since selection 9"},
        {"a machine weld_agent knows no welder for", [](DeviceOperationModel& m) { m.setVendorName("OTC DM 350"); },
            "no welder"},
        {"the direct driver without a protocol", [](DeviceOperationModel& m) { m.setVendorName("AOTAI"); },
            "the direct driver's welder AOTAI at 192.168.1.2:502 since selection 11"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        logOf([&] { step.change(*model); });
        EXPECT_EQ(model->getDrivenWelder(), step.named);
    }
    logOf([&] { model->setVendorName("ArtenPlus350"); });
}

} // namespace
