// The installation node against the simulated controller: its connection
// and getters, the torch-button status outputs, the manual welder tests in
// controller-I/O mode and in device mode through a real weld_agent, the
// tool voltage, the force sensor and the payloads.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>

#include <gtest/gtest.h>
#include <velk_sdk/robot_proxy.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "installation/screen/weld_installation_node_view.h"
#include "support/message_collector.h"
#include "test_node_host.h"

using namespace node_test;
using controller_sim_testing::ControllerSimProcess;
using nlohmann::json;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

namespace {

// The host has a node of its own from the start, made before the simulator runs. SetUp therefore
// starts the simulator first and then makes a new node that finds a controller, and waits until
// its connection attempt is over.
class NodeControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        host.makeNode("/nonexistent/weld.so");
        // The node logs in on its connection's own thread, which switches
        // the outputs the tests look at: on a loaded machine that takes a
        // while.
        ASSERT_TRUE(waitFor([this] { return !node().robotProxyConnecting(); }, 30000));
    }

    // Asks the simulator anew on each call, which lets waitFor poll through it. Values that belong
    // together should be read from one stored copy.
    json robot() { return sim.admin().state()["robot"]; }
    json io() { return robot()["io"]; }
    bool digitalOutput(int index) { return io()["standard_digital_outputs"][index].get<bool>(); }
    double analogOutput(int index) { return io()["standard_analog_outputs"][index].get<double>(); }

    // Looks the node up on each call, so it stays right after makeNode has replaced it.
    WeldInstallationNode& node() { return *host.node; }

    // Static because it runs while the fixture's members are still being initialised.
    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = binDir();
        return options;
    }

    // Declared before the host so that it is destroyed after it: a node that is still there goes
    // while the simulator object exists.
    ControllerSimProcess sim{simOptions()};
    NodeHost host;
};

std::vector<double> numbers(const json& list)
{
    return list.get<std::vector<double>>();
}

// The size check guards the indexing below. Its failure ends only this helper, and the calling
// test goes on.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    }
}

} // namespace

TEST_F(NodeControllerTest, ConnectsAndReadsTheRobot)
{
    EXPECT_EQ(node().robotProxyConnection(), 0);
    ASSERT_NE(node().getRobotProxy(), nullptr);
    const std::vector<double> joints = {0.1, -0.2, 1.0, 0.3, 1.2, -0.5};
    sim.admin().setJointPositions(joints);
    expectNear(node().getRobotCurrentJoints(), joints);
    // One snapshot, taken after the joints were set, serves both comparisons. The expected pose is
    // the simulator's own, so no kinematics are repeated here.
    const json state = robot();
    expectNear(node().getRobotCurrentPose(), numbers(state["tcp_pose"]));
    expectNear(node().getRobotCurrentTcpOffset(), numbers(state["tcp_offset"]));
}

TEST_F(NodeControllerTest, ReconnectsOnDemandAfterAnOutage)
{
    sim.kill();
    EXPECT_EQ(node().getRobotProxy(), nullptr);
    // Without a controller the pose is six zeros, not an empty vector, so a caller cannot tell an
    // outage from the size.
    EXPECT_EQ(node().getRobotCurrentPose(), std::vector<double>(6, 0.0));
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    // No explicit connect call is needed: getRobotProxy itself connects again.
    EXPECT_NE(node().getRobotProxy(), nullptr);
    node().setArcOperationStatus(true);
    // arcDisplay is left as the node came up with it, which is output 6 here.
    EXPECT_TRUE(waitFor([this] { return digitalOutput(6); }, 3000));
}

// The status outputs are switched on the connection's own thread: the
// caller, the screen, goes on at once.
TEST_F(NodeControllerTest, ArcLampFollowsItsSetting)
{
    node().arcDisplay = short(9);
    node().setArcOperationStatus(true);
    EXPECT_TRUE(waitFor([this] { return digitalOutput(9); }, 3000));
    node().setArcOperationStatus(false);
    EXPECT_TRUE(waitFor([this] { return !digitalOutput(9); }, 3000));
}

TEST_F(NodeControllerTest, SuccessPulseEndsOnTheOutputItSwitchedOn)
{
    // Started before the press, so the measured time can only be longer than the pulse itself, and
    // the lower limit below cannot fail through a slow call.
    QElapsedTimer pulse;
    pulse.start();
    node().buttonAddedSuccessfully();
    EXPECT_LT(pulse.elapsed(), 1000) << "the call returns at once";
    EXPECT_TRUE(waitFor([this] { return digitalOutput(5); }, 1000));
    // The user picks another output while the pulse runs.
    node().addedSuccessfully = short(8);
    // Output 5 has to go off although the setting now says 8: the end of the pulse belongs to the
    // output it began on. Were the setting read again at the end, 5 would stay on.
    ASSERT_TRUE(waitFor([this] { return !digitalOutput(5); }, 3000));
    EXPECT_GE(pulse.elapsed(), 1400);
    EXPECT_FALSE(digitalOutput(8));
}

TEST_F(NodeControllerTest, ASecondPulseRestartsTheTime)
{
    QElapsedTimer pulse;
    pulse.start();
    node().buttonAddedSuccessfully();
    // A condition that is never true makes this a plain wait of one second.
    waitFor([] { return false; }, 1000);
    node().buttonAddedSuccessfully();
    // At 1.8 s the second press is only 0.8 s old, so the output must still be on whatever end the
    // first press had set.
    waitFor([&] { return pulse.elapsed() > 1800; }, 3000);
    EXPECT_TRUE(digitalOutput(5)) << "still on 1.8 s after the first press";
    EXPECT_TRUE(waitFor([this] { return !digitalOutput(5); }, 2000));
    // The second press comes at about 1000 ms and a pulse lasts at least 1400 ms, as in the test
    // before, which makes 2400.
    EXPECT_GE(pulse.elapsed(), 2400);
}

TEST_F(NodeControllerTest, ManualTestsThroughTheControllersIo)
{
    // For a digital output any value but 0 means on; for an analog one it is the value the
    // controller must hold.
    struct Output
    {
        bool digital;
        int index;
        double value;
    };
    // The steps build on each other and must keep their order: gas, wire and snag are switched on
    // so that the release of arc start, code 4, can show that it leaves them on. Each step lists
    // only the outputs it is about. For arc welding the stored values are scaled, 10 of 550 to
    // about 0.18 and 1.4 of 50 to 0.28, while laser welding writes its 5 and 3 as they are.
    const struct
    {
        const char* what;
        weld_common_datatype::welder::WelderType type;
        short code;
        bool on;
        std::vector<Output> expected;
    } steps[] = {
        {"arc start pressed: commands, then arc", ARC_WELDING, 1, true,
            {{false, 0, 10.0 / 550 * 10}, {false, 1, 1.4 / 50 * 10}, {true, 0, 1}}},
        {"gas", ARC_WELDING, 2, true, {{true, 1, 1}}},
        {"wire", ARC_WELDING, 3, true, {{true, 2, 1}}},
        {"snag", ARC_WELDING, 5, true, {{true, 3, 1}}},
        {"arc start released: arc off, commands 0, others kept", ARC_WELDING, 4, false,
            {{true, 0, 0}, {false, 0, 0}, {false, 1, 0}, {true, 1, 1}, {true, 2, 1}, {true, 3, 1}}},
        {"code 0 writes nothing", ARC_WELDING, 0, false, {{true, 1, 1}}},
        {"code 6 writes nothing", ARC_WELDING, 6, false, {{true, 2, 1}}},
        {"gas released", ARC_WELDING, 2, false, {{true, 1, 0}}},
        {"laser on: stored values unconverted", LASER_WELDING, 1, true, {{true, 0, 1}, {false, 0, 5}, {false, 1, 3}}},
        {"laser off", LASER_WELDING, 2, false, {{true, 0, 0}, {false, 0, 0}, {false, 1, 0}}},
        {"other laser code: only the laser output", LASER_WELDING, 7, true, {{true, 0, 1}, {false, 0, 0}}},
    };
    for (const auto& step : steps) {
        node().manualOperationWeld(step.type, step.code, step.on);
        // Read once and without waiting: unlike the status outputs, these must be written before
        // manualOperationWeld returns.
        const json outputs = io();
        for (const Output& expected : step.expected) {
            if (expected.digital) {
                EXPECT_EQ(outputs["standard_digital_outputs"][expected.index].get<bool>(), expected.value != 0)
                    << step.what << ": DO" << expected.index;
            } else {
                EXPECT_NEAR(outputs["standard_analog_outputs"][expected.index].get<double>(), expected.value, 1e-9)
                    << step.what << ": AO" << expected.index;
            }
        }
    }
}

TEST_F(NodeControllerTest, ManualCommandValuesUseTheSelectedMachine)
{
    // The first argument is the analog output, the second the value. 12.5 of 550 on a scale of 10
    // gives about 0.227.
    node().setCurrentToIO(1, 12.5);
    EXPECT_NEAR(analogOutput(1), 12.5 / 550 * 10, 1e-9);
    // The machine type is taken at the next call, without a new node: from here on 13 gives 1.0,
    // where the first machine's scale of 50 would give 2.6.
    node().weldingMachineType = short(2);
    node().setVoltageToIO(0, 13);
    EXPECT_NEAR(analogOutput(0), 1.0, 1e-9);
    // Output 0 stands at 1.0 from the call before, so reading 0 proves that a value was written.
    node().setCurrentToIO(0, 20);
    EXPECT_NEAR(analogOutput(0), 0.0, 1e-9) << "Otcmd350 gives 0 up to 30 A";
}

TEST_F(NodeControllerTest, ToolVoltage)
{
    ASSERT_NE(node().getRobotProxy(), nullptr);
    // The index times 12 is the voltage: 12, 24 and 0. Zero comes last, so it has to switch 24 off
    // again.
    for (short index : {1, 2, 0}) {
        node().setToolVoltageOutput(index);
        EXPECT_TRUE(waitFor([&] { return io()["tool_voltage"].get<int>() == index * 12; }, 3000)) << index;
    }
}

TEST_F(NodeControllerTest, ForceSensorCalibrationAndPayloads)
{
    // The load the calibration has to find again: a mass of 1.25 and its centre of gravity.
    sim.admin().call("setToolLoad", json::array({1.25, json::array({0.01, -0.002, 0.05})}));
    ASSERT_TRUE(node().prepareForceSensorCalibration());
    EXPECT_EQ(robot()["force_sensor"].get<std::string>(), "embedded");

    // One entry for each posture. The loop below indexes both by posture, so
    // getForceCalibProcessJoints may return at most three.
    std::vector<std::vector<double>> joints(3);
    std::vector<std::vector<double>> forces(3);
    const auto postures = node().getForceCalibProcessJoints();
    for (std::size_t i = 0; i < postures.size(); ++i) {
        // The simulated arm is put into the posture directly, so the point can be read without a
        // motion to wait for.
        sim.admin().setJointPositions(postures[i].second);
        ASSERT_TRUE(node().readForceSensorPoint(joints[i], forces[i]));
        expectNear(joints[i], postures[i].second);
        EXPECT_EQ(forces[i].size(), 6u);
    }
    double mass = 0;
    std::vector<double> cog;
    ASSERT_TRUE(node().calibrateForceSensor(joints, forces, mass, cog));
    EXPECT_NEAR(mass, 1.25, 1e-3);
    // Stops the test before cog[2] is read from a shorter vector.
    ASSERT_GE(cog.size(), 3u);
    EXPECT_NEAR(cog[2], 0.05, 1e-3);

    node().openForceControl(node().getRobotProxy(), true);
    // Compared with the calibrated mass and not with 1.25, from which it may differ by up to
    // 0.001, far more than the tolerance here.
    EXPECT_NEAR(robot()["payload"]["mass"].get<double>(), mass, 1e-9);

    host.api->payloads->payloads.push_back(
        std::make_shared<TestPayload>("Welding torch", 2.5, std::vector<double>{0, 0, 0.1}));
    node().setAsDefaultPayload("Welding torch");
    EXPECT_NEAR(robot()["payload"]["mass"].get<double>(), 2.5, 1e-9);
    // An unknown name changes nothing: the torch's 2.5 stays, and the payload does not fall back
    // to the calibrated mass.
    node().setAsDefaultPayload("unknown");
    EXPECT_NEAR(robot()["payload"]["mass"].get<double>(), 2.5, 1e-9);
}

TEST_F(NodeControllerTest, Freedrive)
{
    ASSERT_NE(node().getRobotProxy(), nullptr);
    // 0 means the controller accepted the switch; the node's own flag must follow in both
    // directions.
    EXPECT_EQ(node().setfreedrive(true), 0);
    EXPECT_TRUE(node().isFreedriveEnabled());
    EXPECT_EQ(node().setfreedrive(false), 0);
    EXPECT_FALSE(node().isFreedriveEnabled());
}

TEST_F(NodeControllerTest, RunButtonSendsPlayWhileTheRobotStandsAndStopWhileItMoves)
{
    // The screen owns the socket to the text command port; the node only
    // decides the word.
    QTemporaryDir workingDirectory;
    const QString previous = QDir::currentPath();
    // The view is constructed inside an empty directory, so relative paths used meanwhile lead
    // there. The previous directory is restored straight after.
    QDir::setCurrent(workingDirectory.path());
    auto view = std::make_shared<WeldInstallationNodeView>(nullptr);
    QDir::setCurrent(previous);
    // Replaces the node from SetUp, which had no such screen.
    host.makeNode("/nonexistent/weld.so", view);
    ASSERT_TRUE(waitFor([this] { return sim.admin().state()["text_port_connections"].get<int>() > 0; }, 5000));
    // The screen's socket learns of the connection through the event loop.
    waitFor([] { return false; }, 300);

    node().robotArmMovement();
    // The first word must have arrived before the arm starts to move; otherwise it would not be
    // certain that it was chosen for a standing robot.
    ASSERT_TRUE(waitFor([this] { return sim.admin().textCommands().size() == 1; }, 3000));
    sim.admin().moveJoints({1.0, 0.5, 1.0, 0.5, 1.0, 0.5}, 0.2);
    // Called straight after the move is ordered, because "stop" is the right word only while the
    // arm is still moving.
    node().robotArmMovement();
    ASSERT_TRUE(waitFor([this] { return sim.admin().textCommands().size() == 2; }, 3000));
    EXPECT_EQ(sim.admin().textCommands(), (std::vector<std::string>{"play", "stop"}));
    // The node goes while the screen it was given still exists, as the local view ends only with
    // the test.
    host.node.reset();
}

TEST(NodeControllerLogin, RefusedLoginLeavesTheNodeUnconnectedAndThePasswordUnlogged)
{
    ControllerSimProcess::Options options;
    options.binDir = binDir();
    // The simulator now expects a password other than the node's, so it can be reached but refuses
    // the login.
    options.env["WELD_CONTROLLER_PASSWORD"] = "another-secret";
    ControllerSimProcess sim(options);
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;

    // Set up before the host, whose node starts to log in as soon as it is made; its messages
    // would be missed otherwise.
    test_support::MessageCollector messages;
    NodeHost host;
    const int connection = host.node->robotProxyConnection();
    host.node->setArcOperationStatus(true);
    // The results are checked only after the node is gone, so the log includes what it wrote on
    // its way out.
    host.node.reset();

    EXPECT_NE(connection, 0);
    // Output 6 is the arc lamp of a node with untouched settings: without a login the request must
    // not reach it.
    EXPECT_FALSE(sim.admin().state()["robot"]["io"]["standard_digital_outputs"][6].get<bool>());
    EXPECT_FALSE(messages.messages().join('\n').contains("907185")) << messages.joined();
}

// Every failed attempt leaves its result in the log; the node keeps a proxy
// all the same, and the callers that may not wait find it without a new
// attempt.
TEST_F(NodeControllerTest, FailedConnectionsAreLoggedWithTheirResult)
{
    // The node's first connection, made as it came up, is over (SetUp).
    test_support::MessageCollector messages;
    // Filters the messages anew on each call, so it counts what was logged since the last clear.
    const auto failures = [&] { return messages.messages().filter(QStringLiteral("{weld} connect failed, ret:")); };

    // The controller runs but does not list its robot. The connect itself succeeds, hence "ret: 0"
    // in the log, while the caller gets -1 for the attempt as a whole.
    sim.admin().call("setRobotListed", json::array({false}));
    EXPECT_EQ(node().robotProxyConnection(), -1);
    EXPECT_EQ(failures(), QStringList{"{weld} connect failed, ret: 0"});
    sim.admin().call("setRobotListed", json::array({true}));

    sim.kill();
    messages.clear();
    // The code of a refused connection is not fixed here; the log only has to carry the same one
    // that the caller got.
    const int refused = node().robotProxyConnection();
    EXPECT_NE(refused, 0);
    EXPECT_EQ(failures(), QStringList{QStringLiteral("{weld} connect failed, ret: %1").arg(refused)});

    // A node loaded while the controller is down tries twice, on its
    // connection's own thread.
    messages.clear();
    host.makeNode("/nonexistent/weld.so");
    ASSERT_TRUE(waitFor([this] { return !node().robotProxyConnecting(); }, 10000));
    EXPECT_EQ(failures().size(), 2) << messages.joined();
    // currentRobotProxy hands out the stored proxy even when unconnected, so its callers must
    // check hasConnected. getRobotProxy tries to connect and gives null if that fails.
    ASSERT_NE(node().currentRobotProxy(), nullptr);
    EXPECT_FALSE(node().currentRobotProxy()->hasConnected());
    EXPECT_EQ(node().getRobotProxy(), nullptr);

    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    const auto proxy = node().getRobotProxy();
    ASSERT_NE(proxy, nullptr) << "the next caller connects again";
    // The successful attempt also leaves its proxy as the stored one, so both getters agree again.
    EXPECT_EQ(node().currentRobotProxy(), proxy);
}

// The welder commands through a real weld_agent, which keeps its Modbus
// signals registered on the simulated controller.
class NodeDeviceModeTest : public NodeControllerTest
{
protected:
    void SetUp() override
    {
        NodeControllerTest::SetUp();
        ASSERT_FALSE(binDir().empty());
        // Set on the old node and used by the new one: the host keeps the stored settings across
        // makeNode.
        host.node->communicationTypeIndex = short(1);
        host.makeNode(binDir() + "/weld.so");
        // weld_agent registers its welder's fourteen signals one by one after
        // it has logged in; a command of a signal still missing would fail.
        ASSERT_TRUE(waitFor([this] { return sim.admin().modbus()["signals"].size() == 14; }, 60000))
            << "weld_agent registers its signals: " << sim.admin().modbus()["signals"].dump();
        // Its readings wait until it has found them all there, a moment
        // after the last one was registered: until then they answer -1.
        ASSERT_TRUE(waitFor([this] { return node().getCurrentInModbus() >= 0.0; }, 30000))
            << "weld_agent reads the welder's current";
    }
    void TearDown() override { host.node.reset(); }

    // Look-up and result come from one snapshot, so a signal registered in between cannot make
    // them disagree. An unregistered name gives a null value.
    json signal(const std::string& name)
    {
        const json registered = sim.admin().modbus()["signals"];
        return registered.contains(name) ? registered[name] : json();
    }
    int signalValue(const std::string& name) { return signal(name).value("value", -1); }
};

TEST_F(NodeDeviceModeTest, ButtonsSwitchTheWelderSignals)
{
    const struct
    {
        short code;
        const char* signal;
    } cases[] = {
        {1, "STARTWELDING"},
        {2, "GASDETECTION"},
        {3, "INCHINGWIREFEEDING"},
        {4, "REVERSEDRAWINGANDWIREFEEDING"},
    };
    // Each signal is read straight after the call, so the command must have reached the controller
    // by the time the node returns.
    for (const auto& c : cases) {
        node().modbusWeldingMachineCommunication(c.code, true);
        EXPECT_EQ(signalValue(c.signal), 1) << c.signal;
        node().modbusWeldingMachineCommunication(c.code, false);
        EXPECT_EQ(signalValue(c.signal), 0) << c.signal;
    }
    // The whole set is compared, since code 5 answers 0 like a success and only unchanged signals
    // show that nothing was sent.
    const json before = sim.admin().modbus()["signals"];
    EXPECT_EQ(node().modbusWeldingMachineCommunication(5, true), 0);
    EXPECT_EQ(sim.admin().modbus()["signals"], before) << "code 5 sends nothing";
    // Device mode never touches the controller's own outputs.
    EXPECT_FALSE(digitalOutput(0));
}

TEST_F(NodeDeviceModeTest, CommandValuesFaultResetAndWorkingMode)
{
    EXPECT_EQ(node().setCurrentToModbus(275), 0);
    EXPECT_EQ(node().setVoltageToModbus(25), 0);
    EXPECT_EQ(node().errClear(), 0);
    node().workingModeIndex = 1;
    EXPECT_EQ(node().workingmode(), 0);
    // Read after the working mode was sent, so it also shows that the later command leaves the
    // reset signal at 1.
    EXPECT_EQ(signalValue("WELDPOWERSUPPLYFAULTRESET"), 1);
    // Zero is a valid reading; -1 would mean that there is none.
    EXPECT_GE(node().getCurrentInModbus(), 0.0);
}
