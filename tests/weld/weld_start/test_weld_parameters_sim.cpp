// The weld-parameters node: title, recorded setters and its script in each
// welding type and welder form.

#include <gtest/gtest.h>

#include "weld_start_host.h"

using namespace weldstart_test;

namespace {

// Gives each test its own program with a parameters node in it. The cases change installation
// settings and node values directly, so they build a new one for every row rather than share it.
struct Fixture : WeldStartHost
{
    Fixture()
    {
        // Has to come first: the next call places the new node relative to patternTree and
        // weldStartTree, which must exist by then.
        buildPattern();
        paramsTree = addBefore(patternTree, weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
        params = contributionOf<WeldParametersProgramNodeContribution>(paramsTree);
    }
    std::shared_ptr<TreeNode> paramsTree;
    std::shared_ptr<WeldParametersProgramNodeContribution> params;
};

const std::vector<std::string> kArcValues{
    "--临时修改的起弧工艺参数",
    "on_arc_current = 3.27273",
    "on_arc_voltage = 4.4",
    "on_arc_repeat_times =1",
    "on_arc_prepare_time = 0.1",
    "on_arc_front_gas_supply_time = 0.1",
    // For the resume hook's strike again.
    "weld_pre_flow_in_force=0.1",
    "--临时修改的熄弧工艺参数",
    "off_arc_current = 0",
    "off_arc_voltage = 0",
    "off_arc_lag_gas_supply_time = 0.1",
    "off_arc_burn_back_time = 0.1",
    "off_arc_wait_next_arc_time = 0",
};

// Takes the first list by value, so appending works on a copy and kArcValues stays the same for
// the next case.
std::vector<std::string> with(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

} // namespace

TEST(WeldParameters, TitleFromBasicNameAndNumber)
{
    Fixture f;
    EXPECT_EQ(f.params->getTitle(), "WeldParams_0");
    EXPECT_TRUE(f.params->isDefined());
    // Written straight to the field, with no setter call; the title still follows, so getTitle()
    // has to read the number on each call.
    f.params->weldParamsGussNumberName = 3;
    EXPECT_EQ(f.params->getTitle(), "WeldParams_3");
}

TEST(WeldParameters, ScriptOfEachWeldingTypeAndForm)
{
    // Expected scripts for a node left at its default values. In communication, 0 selects the I/O
    // form and 1 the device service; a weldType of 2 is neither arc nor laser and has to give no
    // lines at all.
    const struct
    {
        const char* what;
        int weldType;
        short communication;
        std::vector<std::string> expected;
    } cases[] = {
        {"arc through the I/O", 0, 0,
            with(kArcValues,
                {"setStandardAnalogOutput(given_current_port,on_arc_current)",
                    "setStandardAnalogOutput(given_voltage_port,on_arc_voltage)"})},
        // No line names an I/O port variable, which only the I/O form declares.
        {"arc through the device service", 0, 1,
            with(kArcValues, {"weld_rpc_service.setCurrent(180)", "weld_rpc_service.setVoltageSeparationModel(22)"})},
        {"laser", 1, 0,
            {"peak_power_number=5", "scanning_frequency_number=3", "slow_rise_number=0", "slow_fall_number=0",
                "setStandardAnalogOutput(peak_power_io,peak_power_number)",
                "setStandardAnalogOutput(scanning_frequency_io,scanning_frequency_number)"}},
        {"unknown welding type", 2, 0, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Set after the node was created, so the script must depend on the installation as it is
        // when generated, not when the node was added.
        f.install()->weldTypeIndex = c.weldType;
        f.install()->communicationTypeIndex = c.communication;
        // Compares whole vectors: an extra, missing or reordered line fails the case just as a
        // changed one does.
        EXPECT_EQ(Fixture::scriptOf(*f.params), c.expected) << c.what;
    }
}

TEST(WeldParameters, SettersAreOneUndoStepEach)
{
    // Each edit must move its value away from the default, or changed would still hold after the
    // undo. Peak power, for instance, starts at 5 and is set to 2. The action names are matched
    // character for character, capitals included.
    const struct
    {
        const char* action;
        std::function<void(WeldParametersProgramNodeContribution&)> edit;
        std::function<bool(WeldParametersProgramNodeContribution&)> changed;
    } cases[] = {
        {"set_arc_on_current_param", [](auto& n) { n.setArcOnCurrent(120); },
            [](auto& n) { return n.onCurrentPara == 120.0; }},
        {"set_arc_on_voltage_Param", [](auto& n) { n.setArcOnVoltage(19); },
            [](auto& n) { return n.onVoltagePara == 19.0; }},
        {"set_arc_on_repeat_times_param", [](auto& n) { n.setArcOnRepeatTimes(4); },
            [](auto& n) { return short(n.onRepeatTimesPara) == 4; }},
        {"set_arc_on_prepare_time_param", [](auto& n) { n.setArcOnPrepareTime(2); },
            [](auto& n) { return n.onPrepareTimePara == 2.0; }},
        {"set_arc_on_front_gas_supply_time_param", [](auto& n) { n.setArcOnFrontGasSupplyTime(0.7); },
            [](auto& n) { return n.onFrontGasSupplyTimePara == 0.7; }},
        {"set_peak_power", [](auto& n) { n.setPeakPower(2); }, [](auto& n) { return n.peakPowerNumber == 2.0; }},
        {"set_scanning_frequency", [](auto& n) { n.setScanningFrequency(1); },
            [](auto& n) { return n.scanningFrequencyNumber == 1.0; }},
        {"set_slow_rise_time", [](auto& n) { n.setSlowRiseTime(0.3); },
            [](auto& n) { return n.slowRiseNumber == 0.3; }},
        {"set_slow_fall_time", [](auto& n) { n.setSlowFallTime(0.4); },
            [](auto& n) { return n.slowFallNumber == 0.4; }},
        {"set_arc_off_param", [](auto& n) { n.setArcOffCurrent(80); },
            [](auto& n) { return n.offCurrentPara == 80.0; }},
        {"set_arc_off_voltage_param", [](auto& n) { n.setArcOffVoltage(15); },
            [](auto& n) { return n.offVoltagePara == 15.0; }},
        {"set_arc_off_burn_back_time_param", [](auto& n) { n.setArcOffBurnBackTime(0.2); },
            [](auto& n) { return n.offBurnBackTimePara == 0.2; }},
        {"set_arc_off_lag_gas_supply_time", [](auto& n) { n.setArcOffLagGasSupplyTime(0.9); },
            [](auto& n) { return n.offLagGasSupplyTimePara == 0.9; }},
        {"set_wait_next_arcon_time", [](auto& n) { n.setArcOffWaitNextArconTime(1.5); },
            [](auto& n) { return n.offWaitNextArcTimePara == 1.5; }},
        {"set_pbn_arc_on_param_clicked", [](auto& n) { n.setPbnArcOnSelect(false); },
            [](auto& n) { return !n.pbnArcOnParamSelect; }},
        {"set_pbn_arc_off_param_clicked", [](auto& n) { n.setPbnArcOffSelect(true); },
            [](auto& n) { return bool(n.pbnArcOffParamSelect); }},
        {"set_rdo_use_standarn_param_clicked", [](auto& n) { n.setRdoUseStandardParam(false); },
            [](auto& n) { return !n.rdoUseStandardParamSelect; }},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.edit(*f.params);
        EXPECT_EQ(f.undo()->undoActionName(), c.action);
        EXPECT_TRUE(c.changed(*f.params)) << c.action;
        // A single undo has to bring the value back; a setter that spread its change over several
        // steps would leave changed true.
        f.undo()->undo();
        EXPECT_FALSE(c.changed(*f.params)) << c.action << " undone";
    }
}

TEST(WeldParameters, WaitTimeHasAValueWithoutAWeldParametersNode)
{
    // The multi-layer pass waits on it after every bead: the program declares
    // it with 0 before any seam, and a weld-parameters node assigns it.
    Fixture f;
    // The installation holds no row: the seam is set to run without one.
    f.weldStart->parameterID = -1;
    // With the node suppressed, its assignment can't be what supplies the variable, so the search
    // below must find the program's own declaration.
    f.paramsTree->setSuppressed(true);
    const std::string script = f.runScript();
    EXPECT_NE(script.find("local off_arc_wait_next_arc_time=0"), std::string::npos);
    f.paramsTree->setSuppressed(false);
    f.params->setArcOffWaitNextArconTime(1.5);
    const std::string withParams = f.runScript();
    // Order matters: a local declaration placed after the assignment would put the wait back to 0
    // instead of 1.5. The declaration has no spaces around "=" and the assignment does, so the two
    // searches can't match the same text.
    EXPECT_LT(
        withParams.find("local off_arc_wait_next_arc_time=0"), withParams.find("off_arc_wait_next_arc_time = 1.5"));
}
