// Manual welder tests, the run button and the tool voltage against the
// simulated controller and a real weld_agent.

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <functional>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "calibration_page_test.h"
#include "foundation/device_rpc_client.h"
#include "test_view_host.h"

using namespace view_test;
using controller_sim_testing::ControllerSimProcess;

namespace {

class ManualSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Other test runs on this machine may hold the fixed ports for a while.
        std::string why;
        bool started = false;
        for (int attempt = 0; attempt < 10 && !started; ++attempt) {
            for (int port : {29999, 30000, 30004, 30100, 30303})
                controller_sim_testing::ChildProcess::waitForPortClosed(port, std::chrono::seconds(10));
            started = sim.start(&why);
        }
        ASSERT_TRUE(started) << why;
        host.open(binDir() + "/weld.so");
        host.container.show();
    }

    nlohmann::json io() { return sim.admin().state()["robot"]["io"]; }
    bool digitalOutput(int port) { return io()["standard_digital_outputs"][port].get<bool>(); }
    double analogOutput(int port) { return io()["standard_analog_outputs"][port].get<double>(); }

    ControllerSimProcess sim;
    ViewHost host;
};

TEST_F(ManualSimTest, ArcStartInControllerIoModeWritesCommandsThenArc)
{
    QTest::mousePress(host.button("pbn_arc_start"), Qt::LeftButton);
    EXPECT_NEAR(analogOutput(0), 10.0 / 550.0 * 10.0, 1e-6);
    EXPECT_NEAR(analogOutput(1), 1.4 / 50.0 * 10.0, 1e-6);
    EXPECT_TRUE(digitalOutput(0));

    QTest::mousePress(host.button("pbn_gas"), Qt::LeftButton);
    EXPECT_TRUE(digitalOutput(1));
    QTest::mouseRelease(host.button("pbn_arc_start"), Qt::LeftButton);
    EXPECT_FALSE(digitalOutput(0));
    EXPECT_DOUBLE_EQ(analogOutput(0), 0.0);
    EXPECT_DOUBLE_EQ(analogOutput(1), 0.0);
    EXPECT_TRUE(digitalOutput(1)) << "releasing the arc leaves the gas on";
    QTest::mouseRelease(host.button("pbn_gas"), Qt::LeftButton);
    EXPECT_FALSE(digitalOutput(1));

    QTest::mousePress(host.button("pbn_snag"), Qt::LeftButton);
    EXPECT_TRUE(digitalOutput(3));
    QTest::mouseRelease(host.button("pbn_snag"), Qt::LeftButton);
    EXPECT_FALSE(digitalOutput(3));
}

// A button held while the screen goes out of sight or away never sees its
// release: the function it holds must be switched off all the same.
TEST_F(ManualSimTest, HeldTestsAreSwitchedOffWhenTheScreenIsHidden)
{
    struct Case
    {
        const char* button;
        int output;
    };
    for (const Case& c : {Case{"pbn_arc_start", 0}, Case{"pbn_gas", 1}, Case{"pbn_wire", 2}, Case{"pbn_snag", 3}}) {
        host.container.show();
        QTest::mousePress(host.button(c.button), Qt::LeftButton);
        ASSERT_TRUE(digitalOutput(c.output)) << c.button;
        host.container.hide();
        EXPECT_FALSE(digitalOutput(c.output)) << c.button;
        EXPECT_FALSE(host.button(c.button)->isDown()) << c.button;
    }
    EXPECT_DOUBLE_EQ(analogOutput(0), 0.0) << "the arc's command current goes with it";

    host.model->set("weldTypeIndex", 1);
    host.node->openView();
    host.container.show();
    QTest::mousePress(host.button("pbn_emit_light"), Qt::LeftButton);
    ASSERT_TRUE(digitalOutput(0));
    ASSERT_DOUBLE_EQ(analogOutput(0), 5.0);
    host.container.hide();
    EXPECT_FALSE(digitalOutput(0)) << "laser";
    EXPECT_DOUBLE_EQ(analogOutput(0), 0.0) << "laser peak power";
}

TEST_F(ManualSimTest, HeldTestsAreSwitchedOffWhenTheScreenOrTheNodeGoes)
{
    QTest::mousePress(host.button("pbn_arc_start"), Qt::LeftButton);
    QTest::mousePress(host.button("pbn_gas"), Qt::LeftButton);
    ASSERT_TRUE(digitalOutput(0) && digitalOutput(1));
    host.close();
    EXPECT_FALSE(digitalOutput(0)) << "arc";
    EXPECT_FALSE(digitalOutput(1)) << "gas";

    // A node without a screen that a program switched the wire feed on with.
    auto node = std::make_shared<WeldInstallationNode>(
        host.api, nullptr, host.model, std::make_shared<TestCreationContext>(), "/nonexistent/weld.so");
    node->manualOperationWeld(weld_common_datatype::welder::ARC_WELDING, 3, true);
    ASSERT_TRUE(digitalOutput(2));
    node.reset();
    EXPECT_FALSE(digitalOutput(2)) << "wire";
}

TEST_F(ManualSimTest, EnteredCurrentReachesTheAnalogOutputAtOnce)
{
    ASSERT_TRUE(host.enter(host.edit("le_manual_give_current"), "110"));
    EXPECT_EQ(host.model->get("manualCurrent", 0.0), 110.0);
    EXPECT_NEAR(analogOutput(0), 110.0 / 550.0 * 10.0, 1e-6);
}

TEST_F(ManualSimTest, EmitLightWritesTheStoredLaserValues)
{
    host.model->set("weldTypeIndex", 1);
    host.node->openView();
    QTest::mousePress(host.button("pbn_emit_light"), Qt::LeftButton);
    EXPECT_TRUE(digitalOutput(0));
    EXPECT_DOUBLE_EQ(analogOutput(0), 5.0);
    EXPECT_DOUBLE_EQ(analogOutput(1), 3.0);
    QTest::mouseRelease(host.button("pbn_emit_light"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(analogOutput(0), 0.0);
    EXPECT_DOUBLE_EQ(analogOutput(1), 0.0);
}

// The supply is sent on the installation connection's own thread: the
// screen goes on at once.
TEST_F(ManualSimTest, ToolVoltageIsSentToTheController)
{
    const auto supply = [&] { return io()["tool_voltage"].get<int>(); };
    host.combo("cmb_tool_voltage_output")->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] { return supply() == 12; }, 3000)) << supply();
    host.combo("cmb_tool_voltage_output")->setCurrentIndex(2);
    EXPECT_TRUE(waitFor([&] { return supply() == 24; }, 3000)) << supply();
}

TEST_F(ManualSimTest, OpeningAppliesTheStoredToolVoltage)
{
    host.close();
    host.model->set("toolVoltageOutput", 2);
    host.open(binDir() + "/weld.so");
    EXPECT_EQ(host.combo("cmb_tool_voltage_output")->currentText(), "24V");
    EXPECT_TRUE(waitFor([&] { return io()["tool_voltage"].get<int>() == 24; }, 3000));
    EXPECT_EQ(host.model->get("toolVoltageOutput", 0), 2);
}

TEST_F(ManualSimTest, RunButtonSendsPlayWhileTheRobotStandsStill)
{
    // A word pressed before the text port connected is lost; the next press gets through.
    ASSERT_TRUE(waitFor(
        [&] {
            host.node->robotArmMovement();
            QCoreApplication::processEvents();
            return !sim.admin().textCommands().empty();
        },
        5000));
    EXPECT_EQ(sim.admin().textCommands().front(), "play");
}

TEST_F(ManualSimTest, DeviceModeGoesThroughWeldAgent)
{
    host.model->set("allWeldingMachineNames", std::vector<std::string>{"ArtenPlus350"});
    host.node->openView();
    host.combo("cmb_weld_communication")->setCurrentIndex(1);
    host.combo("cmb_weld_machine_type")->setCurrentIndex(5);
    ASSERT_EQ(host.model->get("selectWeldingMachineName", std::string()), "ArtenPlus350");
    sim.admin().setRuntimeStatus(6);

    // weld_agent registers the welder's signals within its one-second loop.
    const auto gasOn = [&] {
        const auto registered = sim.admin().modbus()["signals"];
        return registered.contains("GASDETECTION") && registered["GASDETECTION"]["value"].get<int>() == 1;
    };
    EXPECT_TRUE(waitFor(
        [&] {
            host.node->updateEquipmentName("ArtenPlus350");
            QTest::mousePress(host.button("pbn_gas"), Qt::LeftButton);
            return gasOn();
        },
        10000));
    QTest::mouseRelease(host.button("pbn_gas"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !gasOn(); }, 3000));
    EXPECT_FALSE(digitalOutput(1)) << "device mode leaves the controller's gas output alone";

    // Each button drives its own welder signal while held; "Snag" is the reverse wire feed.
    const auto signalValue
        = [&](const char* name) { return sim.admin().modbus()["signals"][name]["value"].get<int>(); };
    struct Case
    {
        const char* button;
        const char* signal;
        int controllerOutput;
    };
    const std::vector<const char*> all{"STARTWELDING", "INCHINGWIREFEEDING", "REVERSEDRAWINGANDWIREFEEDING"};
    for (const Case& c : {Case{"pbn_arc_start", "STARTWELDING", 0}, Case{"pbn_wire", "INCHINGWIREFEEDING", 2},
             Case{"pbn_snag", "REVERSEDRAWINGANDWIREFEEDING", 3}}) {
        QTest::mousePress(host.button(c.button), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return signalValue(c.signal) == 1; }, 3000)) << c.button;
        for (const char* other : all) {
            if (std::string(other) != c.signal) {
                EXPECT_EQ(signalValue(other), 0) << c.button << " " << other;
            }
        }
        EXPECT_FALSE(digitalOutput(c.controllerOutput)) << c.button;
        QTest::mouseRelease(host.button(c.button), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return signalValue(c.signal) == 0; }, 3000)) << c.button;
    }

    // Opening the screen shows the stored working mode and sends none; choosing one sends it.
    const auto separateMode = [&] { return signalValue("WELDPOWERSUPPLYWORKMODE3") == 1; };
    host.model->set("workingModeIndex", 1);
    host.node->openView();
    EXPECT_EQ(host.combo("cmb_working_mode")->currentIndex(), 1);
    EXPECT_FALSE(separateMode());
    host.combo("cmb_working_mode")->setCurrentIndex(0);
    EXPECT_EQ(host.model->get("workingModeIndex", -1), 0);
    host.combo("cmb_working_mode")->setCurrentIndex(1);
    EXPECT_EQ(host.model->get("workingModeIndex", -1), 1);
    EXPECT_TRUE(separateMode());

    // The command current goes out as whole amperes, while the entry is stored as typed;
    // with the arc struck the read-back shows the welder's measured current.
    const auto currentSetPoint = [&] {
        const nlohmann::json state = sim.admin().modbus();
        for (const auto& device : state["devices"]) {
            if (device["holding_registers"].contains("2"))
                return device["holding_registers"]["2"].get<int>();
        }
        return -1;
    };
    ASSERT_TRUE(host.enter(host.edit("le_manual_give_current"), "12.5"));
    EXPECT_EQ(host.model->get("manualCurrent", 0.0), 12.5);
    EXPECT_EQ(currentSetPoint(), 12 * 65535 / 550);
    EXPECT_DOUBLE_EQ(analogOutput(0), 0.0) << "device mode writes no analog command";
    QLineEdit* actual = host.edit("le_actual_current");
    EXPECT_TRUE(waitFor([&] { return actual->text().toDouble() == 0.0; }, 3000))
        << "no arc, no current: " << actual->text().toStdString();
    QTest::mousePress(host.button("pbn_arc_start"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return signalValue("STARTWELDING") == 1; }, 3000));
    EXPECT_TRUE(waitFor([&] { return std::abs(actual->text().toDouble() - 12.0) < 0.05; }, 3000))
        << actual->text().toStdString();

    // A welding status held while the screen goes out of sight is switched off.
    host.container.hide();
    EXPECT_TRUE(waitFor([&] { return signalValue("STARTWELDING") == 0; }, 3000));
}

// weld_agent refuses a machine name it does not know and then drives no
// welder: while the welder is driven through weld_agent, the screen says so
// under the machine selector, until a machine that weld_agent takes is
// picked. Before, nothing told the refusal, and no machine left selected
// (the selected one deleted) cleared it while weld_agent drove no welder.
TEST_F(ManualSimTest, AMachineWeldAgentRefusesIsShownUnderTheSelector)
{
    host.model->set("allWeldingMachineNames", std::vector<std::string>{"ArtenPlus350"});
    host.node->openView();
    ASSERT_TRUE(waitFor([&] { return host.node->operateDevice()->getVendorName() == "ArtenPlus350"; }, 10000))
        << "weld_agent does not answer";
    QLabel* status = host.w<QLabel>("lbl_welder_vendor_status");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isHidden());
    struct Case
    {
        const char* what;
        int communication; // 0 the controller's I/O, 1 weld_agent
        int machine;
        const char* name;
        bool shown;
    };
    const Case cases[] = {
        {"a machine weld_agent does not know", 1, 1, "OTC CPVE 500", true},
        {"the same through the controller's I/O", 0, 1, "OTC CPVE 500", false},
        {"back to weld_agent", 1, 1, "OTC CPVE 500", true},
        {"the direct driver", 1, 3, "AOTAI", false},
        {"another machine weld_agent does not know", 1, 0, "Atsen 350", true},
        {"a machine of the user's named as weld_agent's protocol", 1, 5, "ArtenPlus350", false},
        // As after the selected machine is deleted: weld_agent is sent no
        // name and drives no welder, whatever it answers.
        {"no machine selected", 1, -1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.combo("cmb_weld_communication")->setCurrentIndex(c.communication);
        host.combo("cmb_weld_machine_type")->setCurrentIndex(c.machine);
        ASSERT_EQ(host.model->get("selectWeldingMachineName", std::string()), c.name);
        EXPECT_EQ(status->isHidden(), !c.shown);
        if (c.shown) {
            const QString said = *c.name ? QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.name))
                                         : QStringLiteral("No welding machine is selected");
            EXPECT_TRUE(status->text().contains(said)) << status->text().toStdString();
            host.screenshot(QStringLiteral("welder_refused_%1").arg(c.machine));
        }
    }
}

// The actual current and voltage through weld_agent are the welder's
// readings, or nothing: while weld_agent drives no welder it answers 1.0,
// and -1.0 when the controller does not give it the value, which the
// screen showed as "1.00" A and V (and "-1.00").
TEST_F(ManualSimTest, TheActualValuesShowNoMeasurementWhileWeldAgentHasNone)
{
    host.model->set("allWeldingMachineNames", std::vector<std::string>{"ArtenPlus350"});
    host.node->openView();
    host.combo("cmb_weld_communication")->setCurrentIndex(1);
    QLineEdit* current = host.edit("le_actual_current");
    QLineEdit* voltage = host.edit("le_actual_valtage");
    const auto shown = [&] { return current->text() + " / " + voltage->text(); };
    const auto measured = [&] { return shown() == "0.00 / 0.00"; }; // the welder at rest
    const auto nothing = [&] { return shown() == " / "; };
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::function<bool()> showing;
    } steps[] = {
        {"weld_agent's default welder", [] {}, measured},
        {"a machine weld_agent refuses", [&] { host.combo("cmb_weld_machine_type")->setCurrentText("OTC DM 350"); },
            nothing},
        {"a machine it takes", [&] { host.combo("cmb_weld_machine_type")->setCurrentText("ArtenPlus350"); }, measured},
        {"the controller gone", [&] { sim.kill(); }, nothing},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(waitFor(step.showing, 20000)) << shown().toStdString();
    }
}

// Saving a calibrated machine touches no selection the user did not make:
// an installation that stores no machine name (a calibrated machine's
// place alone), or a name it holds no machine of, keeps both keys as
// stored, and weld_agent keeps driving its welder. Before, Save stored an
// empty name and sent it to weld_agent, which then drove no welder until
// the installation was opened again.
TEST_F(ManualSimTest, SavingAnotherMachineLeavesWeldAgentItsWelder)
{
    ASSERT_TRUE(waitFor([&] { return host.node->operateDevice()->getVendorName() == "ArtenPlus350"; }, 10000))
        << "weld_agent does not answer";
    const auto drivenWelder = [] {
        httplib::Client client("127.0.0.1", 30303);
        const auto response = client.Post(
            "/jsonrpc", R"({"jsonrpc":"2.0","id":1,"method":"getDrivenWelder","params":[]})", "application/json");
        return response && response->status == 200
            ? nlohmann::json::parse(response->body, nullptr, false).value("result", std::string())
            : std::string();
    };
    const std::string welder = drivenWelder();
    ASSERT_EQ(welder.rfind("ArtenPlus350 at ", 0), 0u) << welder;
    const struct
    {
        const char* what;
        short type;
        const char* name; // none stored where null
    } cases[] = {{"a calibrated machine's place without a name", 5, nullptr},
        {"a name the installation holds no machine of", -1, "Gone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.model->set("communicationTypeIndex", 1);
        host.model->set("weldingMachineType", int(c.type));
        if (c.name)
            host.model->set("selectWeldingMachineName", std::string(c.name));
        host.node->openView();
        const nlohmann::json stored = calibration_page_test::storedBesideMachines(host);
        {
            calibration_page_test::BoxAnswerer boxes(host.view, "Ok");
            host.button("pbn_curve_adaptation_add")->click();
            calibration_page_test::saveMachineWithCurrentUpTo(host, "100");
            ASSERT_EQ(boxes.texts.last(), "Data saved successfully");
        }
        EXPECT_EQ(calibration_page_test::storedBesideMachines(host), stored);
        EXPECT_EQ(host.model->isSet("selectWeldingMachineName"), c.name != nullptr);
        // A selection would have reached weld_agent by now (it is sent at
        // once, and again every 200 ms until weld_agent answers).
        waitFor([] { return false; }, 1000);
        EXPECT_EQ(host.node->operateDevice()->getVendorName(), "ArtenPlus350");
        EXPECT_EQ(drivenWelder(), welder);
        EXPECT_TRUE(host.w<QLabel>("lbl_welder_vendor_status")->isHidden());
    }
}

TEST_F(ManualSimTest, ForceSensorCalibrationFromThreeTaughtPoints)
{
    sim.admin().call("setToolLoad", nlohmann::json::array({1.25, {0.01, -0.002, 0.05}}));
    QTableWidget* peripherals = host.w<QTableWidget>("tbw_peripheral");
    peripherals->cellWidget(0, 1)->findChild<QAbstractButton*>()->click();

    // A move the user cancels records nothing.
    const QString pending = host.button("pbn_calib_waypoint_2")->styleSheet();
    host.button("pbn_calib_waypoint_2")->click();
    ASSERT_EQ(host.interaction->requestedJoints.size(), 1u);
    EXPECT_NEAR(host.interaction->requestedJoints[0][0], -0.628319, 1e-6);
    host.interaction->answerMove(false);
    EXPECT_EQ(host.button("pbn_calib_waypoint_2")->styleSheet(), pending);

    for (const char* point : {"pbn_calib_waypoint_1", "pbn_calib_waypoint_2", "pbn_calib_waypoint_3"}) {
        const std::size_t asked = host.interaction->requestedJoints.size();
        host.button(point)->click();
        ASSERT_EQ(host.interaction->requestedJoints.size(), asked + 1) << point;
        // The user drives the robot there and confirms.
        sim.admin().setJointPositions(host.interaction->requestedJoints.back());
        host.interaction->answerMove(true);
        EXPECT_TRUE(host.button(point)->styleSheet().contains("confirm_normal")) << point;
    }
    host.button("pbn_calib_set")->click();

    EXPECT_NEAR(host.model->get("forceCalibResultMass", 0.0), 1.25, 1e-3);
    EXPECT_NEAR(host.model->get("forceCalibResultCx", 0.0), 0.01, 1e-4);
    EXPECT_NEAR(host.model->get("forceCalibResultCy", 0.0), -0.002, 1e-4);
    EXPECT_NEAR(host.model->get("forceCalibResultCz", 0.0), 0.05, 1e-4);
    EXPECT_EQ(host.edit("le_force_calib_mess_result")->text().toDouble(), host.model->get("forceCalibResultMass", 0.0));
    EXPECT_NEAR(sim.admin().state()["robot"]["payload"]["mass"].get<double>(), 1.25, 1e-3)
        << "the result is applied to the controller";
}

TEST_F(ManualSimTest, ActivePayloadGoesToTheController)
{
    host.api->payloads->payloads.push_back(
        std::make_shared<TestPayload>("Gripper", 2.5, std::vector<double>{0, 0, 0.1}));
    host.node->openView();
    host.combo("cmb_payload")->setCurrentText("Gripper");
    host.button("pbn_default")->click();
    EXPECT_DOUBLE_EQ(sim.admin().state()["robot"]["payload"]["mass"].get<double>(), 2.5);
}

} // namespace
