// The installation screen beside another client of weld_agent that gives it
// another welder (the direct driver, another controller, another welder
// address): the screen says which welder weld_agent drives and what to do,
// as a run is refused for it, and its manual tests refuse rather than switch
// or set that welder. Judged on the simulated welders: the Modbus welders'
// coils and registers on both controllers, and the direct driver's trace.
// Before, the screen showed its machine with no note, and Gas switched the
// gas of the welder behind the other controller.

#include <QLabel>
#include <QTest>
#include <cstdio>
#include <functional>
#include <string>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "test_view_host.h"
#include "weld_agent/agent_test_support.h"

using namespace view_test;
using controller_sim_testing::ControllerSimProcess;
using nlohmann::json;

namespace {

constexpr const char* kWelder = "192.168.0.2,502";
constexpr const char* kGasCoil = "8";

class WelderOfAnotherClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        bool started = false;
        // Other test runs on this machine may hold the fixed ports for a while.
        for (int attempt = 0; attempt < 10 && !started; ++attempt) {
            for (int port : {29999, 30000, 30004, 30014, 30100, 30101, 30303})
                controller_sim_testing::ChildProcess::waitForPortClosed(port, std::chrono::seconds(10));
            started = sim.start(&why) && other.start(&why);
        }
        ASSERT_TRUE(started) << why;
        trace.path = agent_test::processTempPath("installation_driver_trace");
        std::remove(trace.path.c_str());
        // weld_agent, which the installation starts, traces its direct driver there.
        qputenv("POWERSOURCE_SIM_TRACE", QByteArray::fromStdString(trace.path));
        host.open(binDir() + "/weld.so");
        qunsetenv("POWERSOURCE_SIM_TRACE");
        host.container.show();
        host.combo("cmb_weld_communication")->setCurrentIndex(1);
        ASSERT_TRUE(waitFor([&] { return call("isHostAccesible") == true && signalsAtTheWelder(); }, 30000))
            << sim.admin().modbus()["signals"].dump();
    }

    // One call of another client of weld_agent.
    json call(const std::string& method, const json& params = json::array())
    {
        httplib::Client client("127.0.0.1", 30303);
        client.set_read_timeout(std::chrono::seconds(20));
        const auto response = client.Post("/jsonrpc",
            json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(), "application/json");
        return response && response->status == 200 ? json::parse(response->body, nullptr, false).value("result", json())
                                                   : json();
    }

    bool signalsAtTheWelder()
    {
        const json registered = sim.admin().modbus()["signals"];
        return registered.size() == 14 && registered["GASDETECTION"].value("device", "") == kWelder;
    }

    // Every coil and register write any Modbus welder of either controller
    // was given, and every call of the direct driver's welder but its
    // heartbeat and the screen's readings: what a manual test may have
    // reached.
    std::string welderWrites()
    {
        std::string writes;
        for (ControllerSimProcess* controller : {&sim, &other}) {
            const json modbus = controller->admin().modbus();
            writes += modbus["coil_writes"].dump() + modbus["custom_commands"].dump() + "\n";
        }
        for (const std::string& driverCall : trace.calls())
            if (driverCall != "robotIsReady(true)" && driverCall.rfind("weldingCurrent(", 0) != 0
                && driverCall.rfind("weldingVoltage(", 0) != 0)
                writes += driverCall + "\n";
        return writes;
    }

    QLabel* status() { return host.w<QLabel>("lbl_welder_vendor_status"); }
    std::string shown() { return status()->isHidden() ? std::string() : status()->text().toStdString(); }

    ControllerSimProcess sim;
    ControllerSimProcess other{[] {
        ControllerSimProcess::Options options;
        options.sdkPorts = {30014};
        options.textPort = 29998;
        options.adminPort = 30101;
        return options;
    }()};
    agent_test::DriverTrace trace;
    ViewHost host;
};

TEST_F(WelderOfAnotherClient, TheScreenSaysWhichWelderWeldAgentDrivesAndItsManualTestsReachNoOther)
{
    struct Case
    {
        const char* what;
        const char* method;
        json params;
        json back;
        const char* driven; // in the note, as weld_agent names the welder it drives
    };
    const Case cases[] = {
        {"the direct driver", "setVendorName", {"AOTAI"}, {"ArtenPlus350"}, "the direct driver's welder AOTAI"},
        {"another controller", "setHost", {"127.0.0.1", 30014}, {"127.0.0.1", 30004},
            "behind the controller at 127.0.0.1:30014"},
        {"another welder address", "setDeviceIpPort", {"192.168.0.9", 502}, {"192.168.0.2", 502},
            "ArtenPlus350 at 192.168.0.9:502"},
    };
    QAbstractButton* gas = host.button("pbn_gas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(call(c.method, c.params), 0);
        EXPECT_TRUE(waitFor(
            [&] {
                const std::string note = shown();
                return note.find(c.driven) != std::string::npos
                    && note.find("drives another welder than the installation's") != std::string::npos
                    && note.find("Open the installation again") != std::string::npos;
            },
            10000))
            << shown();
        host.screenshot(QStringLiteral("welder_of_another_client_%1").arg(QString::fromLatin1(c.method)));

        const std::string before = welderWrites();
        QTest::mousePress(gas, Qt::LeftButton);
        QTest::mouseRelease(gas, Qt::LeftButton);
        ASSERT_TRUE(host.enter(host.edit("le_manual_give_current"), "120"));
        // A test sent waits for weld_agent's answer, which comes once the
        // welder has carried it out.
        EXPECT_EQ(welderWrites(), before) << "a manual test reached another welder";
        EXPECT_NE(shown().find(c.driven), std::string::npos) << shown();

        ASSERT_EQ(call(c.method, c.back), 0);
        ASSERT_TRUE(waitFor([&] { return call("isHostAccesible") == true && signalsAtTheWelder(); }, 30000));
        EXPECT_TRUE(waitFor([&] { return shown().empty(); }, 10000)) << shown();
    }

    // With the installation's welder driven again the manual tests reach it.
    const auto gasOn = [&] { return sim.admin().modbus()["devices"][kWelder]["coils"].value(kGasCoil, false); };
    QTest::mousePress(gas, Qt::LeftButton);
    EXPECT_TRUE(gasOn());
    QTest::mouseRelease(gas, Qt::LeftButton);
    EXPECT_FALSE(gasOn());
}

} // namespace
