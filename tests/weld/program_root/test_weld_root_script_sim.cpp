// The weld root's own script: the device-service preamble and the stop and
// pause hooks for every welder form, followed by its children's lines.

#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

#include "program_common/welder_form_script.h"
#include "weld_root_host.h"

using namespace root_test;

namespace {

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The stop hook switches the welder off; the pause hook too, after noting
// whether the arc (or laser) burnt, for the resume hook to strike it again
// (its lines are proven on the script runtime, where they run).
std::vector<std::string> hooks(const std::vector<std::string>& offLines, const std::string& burningTest)
{
    std::vector<std::string> lines{"function app:call_after_stop(name)", "  if name == \"rob1\" then"};
    for (const auto& line : offLines)
        lines.push_back("    " + line);
    lines.insert(lines.end(),
        {"    if isSpeedFractionCritical then", "      speedFractionCritical(false)", "    end", "  end", "end",
            "function app:call_after_pause(name)", "  if name == \"rob1\" then",
            "    weld_strike_on_resume = " + burningTest});
    for (const auto& line : offLines)
        lines.push_back("    " + line);
    lines.insert(lines.end(), {"  end", "end", "function app:call_before_resume(name)"});
    return lines;
}

// The lines without the body of the resume hook.
std::vector<std::string> withoutResumeBody(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    bool inResumeHook = false;
    for (const auto& line : lines) {
        if (inResumeHook) {
            inResumeHook = line != "end";
            continue;
        }
        kept.push_back(line);
        inResumeHook = line == "function app:call_before_resume(name)";
    }
    return kept;
}

// The device form's proxy holds every welder command to the welder the run
// began with, a Modbus welder's to what it does besides; what it does is
// proven where it runs (test_weld_root_run_sim.cpp): here it is folded into
// one line, from its declaration to the start-up, or to the direct driver's
// beginning.
const std::string kCheckedProxy = "-- the checked proxy";
std::vector<std::string> withCheckedProxyFolded(const std::vector<std::string>& lines)
{
    const auto begin = std::find(lines.begin(), lines.end(), "local weld_rpc_device = weld_rpc_service");
    const auto end = std::find_if(begin, lines.end(), [](const std::string& line) {
        return line == "weld_rpc_service.addAllModbusSignal()" || line == "weld_welder_begins()";
    });
    if (std::find(begin, end, "local weld_welder_begins") == end)
        return lines;
    std::vector<std::string> folded(lines.begin(), begin);
    folded.push_back(kCheckedProxy);
    folded.insert(folded.end(), end, lines.end());
    return folded;
}

const std::vector<std::string> kProxy{"local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')"};
const std::vector<std::string> kStartUp{"weld_rpc_service.addAllModbusSignal()", "sleep(2)",
    "weld_rpc_service.resetAddrToZero(2)", "weld_rpc_service.robotReady(1)", "weld_rpc_service.errReset(1)",
    "sleep(2)"};
// Through the checked proxy, which then takes the welder weld_agent drives
// as the run's.
const std::vector<std::string> kCheckedStartUp{"weld_rpc_service.addAllModbusSignal()", "sleep(2)",
    "weld_rpc_service.resetAddrToZero(2)", "weld_rpc_service.robotReady(1)", "weld_rpc_service.errReset(1)",
    "weld_welder_begins()", "sleep(2)"};
const std::vector<std::string> kIoOff{
    "setStandardDigitalOutput(arc_port, false)", "setStandardDigitalOutput(gas_port,false)"};
const std::vector<std::string> kDeviceOff{"weld_rpc_service.setWeldingStatus(2)", "weld_rpc_service.setGasStatus(2)"};
// A Modbus welder is switched off through the controller before weld_agent
// is asked: a failed device call ends the hook.
const std::vector<std::string> kModbusOff{
    "modbusSetOutputSignal(\"STARTWELDING\", 0)", "modbusSetOutputSignal(\"GASDETECTION\", 0)"};
const std::string kLaserOff = "setStandardDigitalOutput(laser_arc_start_output_io, false)";
const auto kIoHooks = hooks(kIoOff, "getStandardDigitalOutput(arc_port)");
// Past the check: every off call is made whatever weld_agent answers.
const std::vector<std::string> kUncheckedDeviceOff{
    "weld_rpc_device.setWeldingStatus(2)", "weld_rpc_device.setGasStatus(2)"};
const auto kDeviceHooks = hooks(joined({kModbusOff, kUncheckedDeviceOff}), "weld_arc_commanded");
// The direct driver's alike: an off call that reaches a welder selected
// under the run must not end the hook before the gas's.
const auto kDirectDriverHooks = hooks(kUncheckedDeviceOff, "weld_arc_commanded");
const std::string kLaserBurning = "getStandardDigitalOutput(laser_arc_start_output_io)";

struct ScriptCase
{
    const char* name;
    int weldType;
    short communication;
    const char* machine;
    std::vector<std::string> expected;
};

class RootScript : public ::testing::TestWithParam<ScriptCase>
{ };

} // namespace

TEST_P(RootScript, PreambleAndHooksThenChildren)
{
    const ScriptCase& c = GetParam();
    WeldRootHost fixture;
    auto install = fixture.install();
    install->weldTypeIndex = c.weldType;
    install->communicationTypeIndex = c.communication;
    install->selectWeldingMachineName = std::string(c.machine);
    fixture.insertRoot();

    auto writer = std::make_shared<ScriptTextWriter>();
    writer->writeNode(fixture.rootTree);
    auto expected = c.expected;
    const auto declarations = WelderFormScript::processVariableDeclarations();
    expected.insert(expected.end(), declarations.begin(), declarations.end());
    expected.push_back("-- SafePoint_0");
    EXPECT_EQ(withCheckedProxyFolded(withoutResumeBody(writer->lines())), expected);
}

INSTANTIATE_TEST_SUITE_P(WelderForms, RootScript,
    ::testing::Values(ScriptCase{"io", 0, 0, "", kIoHooks},
        ScriptCase{"io_machine_name_ignored", 0, 0, "AOTAI", kIoHooks},
        ScriptCase{"device_empty_machine", 0, 1, "", joined({kProxy, {kCheckedProxy}, kCheckedStartUp, kDeviceHooks})},
        ScriptCase{"device_other_value_other_machine", 0, 2, "Artsen",
            joined({kProxy, {kCheckedProxy}, kCheckedStartUp, kDeviceHooks})},
        ScriptCase{"device_direct_driver", 0, 1, "AOTAI",
            joined({kProxy, {kCheckedProxy, "weld_welder_begins()"}, kDirectDriverHooks})},
        // A laser has no arc or gas port: the hooks switch the laser off.
        ScriptCase{"laser_io", 1, 0, "", hooks({kLaserOff}, kLaserBurning)},
        ScriptCase{"laser_device", 1, 1, "",
            joined({kProxy, kStartUp, hooks(joined({{kLaserOff}, kModbusOff, kDeviceOff}), kLaserBurning)})},
        ScriptCase{"laser_device_direct_driver", 1, 1, "AOTAI",
            joined({kProxy, hooks(joined({{kLaserOff}, kDeviceOff}), kLaserBurning)})}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(RootScriptRun, InstallationLinesComeFirstAndDeclareWhatTheHooksName)
{
    WeldRootHost fixture;
    fixture.insertRoot();
    const auto lines = fixture.runScript();
    const auto gasDeclared = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("local gas_port = ", 0) == 0; });
    const auto hook = std::find(lines.begin(), lines.end(), "function app:call_after_stop(name)");
    ASSERT_NE(hook, lines.end());
    ASSERT_NE(gasDeclared, lines.end());
    EXPECT_LT(gasDeclared, hook);
}

TEST(RootScriptRun, LaserHooksNameOnlyWhatTheLaserInstallationDeclares)
{
    WeldRootHost fixture;
    fixture.install()->weldTypeIndex = 1;
    fixture.insertRoot();
    const auto lines = fixture.runScript();
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("arc_port"), std::string::npos) << line;
        EXPECT_EQ(line.find("gas_port"), std::string::npos) << line;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "local laser_arc_start_output_io = 0"), lines.end())
        << "the laser output the hooks switch must be declared";
}

TEST(RootSettings, DryRunAndArcDetectionAreOneUndoStepEach)
{
    WeldRootHost fixture;
    auto root = fixture.insertRoot();
    ASSERT_TRUE(bool(root->weldImitateRun));
    root->setImitateRun(false);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_imitate_run");
    root->setArcDetetion(false);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_arc_detetion");
    EXPECT_FALSE(bool(root->weldImitateRun));
    EXPECT_FALSE(bool(root->weldArcDetetion));

    fixture.undo()->undo();
    EXPECT_TRUE(bool(root->weldArcDetetion));
    EXPECT_FALSE(bool(root->weldImitateRun));
    fixture.undo()->undo();
    EXPECT_TRUE(bool(root->weldImitateRun));

    // The torch's arc-control button inverts dry run without an undo step.
    const std::string before = fixture.undo()->undoActionName();
    root->updateRunningStatus();
    EXPECT_FALSE(bool(root->weldImitateRun));
    EXPECT_EQ(fixture.undo()->undoActionName(), before);
}

TEST(RootLifecycle, NewRootWritesItsDefaultsAndLoadedRootWritesNothing)
{
    WeldRootHost fixture;
    auto root = fixture.insertRoot();
    EXPECT_TRUE(root->isDefined());
    EXPECT_EQ(root->getTitle(), "weld");
    EXPECT_EQ(std::string(root->weldBasicName), "Weld");
    EXPECT_EQ(std::string(root->cmbTcpShow), "Tcp");
    EXPECT_EQ(std::string(root->cmbFeatureShow), "Base");
    const std::shared_ptr<Feature> feature = root->selectFeature;
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->getDisplayName(), "Base");
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootTree), std::vector<std::string>{"SafePoint_0"});

    // Every setting and the tree come back from a saved program.
    root->setImitateRun(false);
    root->setArcDetetion(false);
    root->setTcpSelection("Ignore Active TCP");
    root->setFeatureSelection("Tool");
    root->buildWeldProcess();
    const QString file = QDir::temp().filePath("weld_root_reload.json");
    fixture.host.saveProgram(file.toStdString());
    fixture.host.newProgram();
    fixture.host.loadProgram(file.toStdString());

    const auto loadedTree = fixture.programRoot()->getChildren().at(0);
    auto loaded = WeldRootHost::contributionAt<WeldProgramNodeContribution>(loadedTree);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(bool(loaded->weldImitateRun));
    EXPECT_FALSE(bool(loaded->weldArcDetetion));
    EXPECT_EQ(std::string(loaded->cmbTcpShow), "Ignore Active TCP");
    EXPECT_EQ(loaded->getTcpSelectionType(), 1);
    EXPECT_EQ(std::string(loaded->cmbFeatureShow), "Tool");
    const std::shared_ptr<Feature> loadedFeature = loaded->selectFeature;
    ASSERT_TRUE(loadedFeature);
    EXPECT_EQ(loadedFeature->getDisplayName(), "Tool");
    EXPECT_EQ(WeldRootHost::childTitles(loadedTree), (std::vector<std::string>{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(WeldRootHost::childTitles(loadedTree->getChildren().at(1)),
        (std::vector<std::string>{"Approach_0", "Weldstart_0", "Exit_0"}));
    // The torch goes on with the loaded program's last pattern.
    EXPECT_EQ(loaded->currentWeldIndex(), 1);
    QFile::remove(file);
}
