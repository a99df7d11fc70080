// Whatever changes the welder weld_agent drives switches the one it drove
// off first: once weld_agent drives another, nothing of it reaches the old
// one, which keeps what it was last told. Judged on the simulated welders
// themselves: the Modbus welder's coils on the simulated controller, the
// direct driver's welder by its trace.

#include <functional>
#include <string>

#include <powersource/welding_machine.h>

#include "agent_with_controller.h"

using namespace agent_test;

namespace {

// A second controller, for a change of controller.
constexpr int kOtherControllerPort = 30014;

class ChangeOfWelder : public AgentWithDriverTrace
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(otherController.start(&why)) << why;
        AgentWithDriverTrace::SetUp();
    }
    void TearDown() override
    {
        AgentWithDriverTrace::TearDown();
        otherController.stop();
    }

    controller_sim_testing::ControllerSimProcess otherController{[] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.sdkPorts = {kOtherControllerPort};
        options.textPort = 29998;
        options.adminPort = 30101;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }()};
};

// An output switched on before the change, as a script in the middle of a
// seam or a technician's manual test leaves it.
struct Output
{
    const char* what;
    const char* method;
    int coil;
    bool WeldingMachine::State::*driverState;
};

const Output kOutputs[] = {
    {"arc", "setWeldingStatus", 0, &WeldingMachine::State::welding},
    {"gas", "setGasStatus", 8, &WeldingMachine::State::gas},
    {"wire", "setInchingWireFeed", 9, &WeldingMachine::State::wireFeed},
};

struct Change
{
    const char* what;
    const char* method;
    json params;
    int answer;
};

// Before, the Modbus welder kept its output on after each of these but the
// address (another controller: for good, the end switching off at the new
// controller only), and so did the direct driver's welder (until its own
// heartbeat watch ended arc and gas a second later).
TEST_F(ChangeOfWelder, TheWelderDrivenBeforeIsSwitchedOffFirst)
{
    ASSERT_TRUE(waitForSignals(14));
    const Change modbusChanges[] = {
        {"a machine weld_agent does not know", "setVendorName", {"OTC DM 350"}, -1},
        {"the direct driver", "setVendorName", {"AOTAI"}, 0},
        {"another welder address", "setDeviceIpPort", {"192.168.0.9", 502}, 0},
        {"another controller", "setHost", {"127.0.0.1", kOtherControllerPort}, 0},
    };
    const Change driverChanges[] = {
        {"back to the protocol", "setVendorName", {"ArtenPlus350"}, 0},
        {"a machine weld_agent does not know", "setVendorName", {"OTC DM 350"}, -1},
    };
    const auto restore = [&] {
        ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
        ASSERT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
        ASSERT_EQ(result("setDeviceIpPort", {"192.168.0.2", 502}), 0);
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
    };
    for (const Output& output : kOutputs) {
        for (const Change& change : modbusChanges) {
            SCOPED_TRACE(std::string("Modbus welder's ") + output.what + ", then " + change.what);
            ASSERT_GE(result(output.method, {1}), 0);
            ASSERT_EQ(welder()["coils"][std::to_string(output.coil)], true);
            EXPECT_EQ(result(change.method, change.params), change.answer);
            EXPECT_EQ(welder()["coils"][std::to_string(output.coil)], false) << "left on at the welder driven before";
            restore();
        }
        for (const Change& change : driverChanges) {
            SCOPED_TRACE(std::string("direct driver's ") + output.what + ", then " + change.what);
            ASSERT_EQ(result("setVendorName", {"AOTAI"}), 0);
            ASSERT_EQ(result(output.method, {1}), 0);
            ASSERT_TRUE(WeldingMachine::stateFromTrace(trace.path).*output.driverState);
            EXPECT_EQ(result(change.method, change.params), change.answer);
            // As the driver's calls left it, before the silent heartbeat
            // could end anything.
            EXPECT_FALSE(WeldingMachine::stateFromTrace(trace.path, trace.lastStamp()).*output.driverState)
                << "left on at the welder driven before";
            restore();
        }
    }
}

} // namespace
