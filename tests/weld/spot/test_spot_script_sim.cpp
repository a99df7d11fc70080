// The spot script needs the welding installation, whose node reaches for
// the controller ports when it is made: these tests run one at a time.

#include <gtest/gtest.h>

#include "spot/spot_test_host.h"

using namespace spot_test;
using Spot = SpotProgramNodeContribution;
using Project = SpotWeldProjectProgramNodeContribution;

namespace {

// The order counts, since the script's first four lines are compared with these one by one. The
// zeros are those of a spot whose pose was never set, and the names tie the check to a spot titled
// SpotPoint_0.
const std::string kMove[] = {"setTcpOffset({0,0,0,0,0,0})", "SpotPoint_0_p = {0,0,0,0,0,0}",
    "SpotPoint_0_q = {0,0,0,0,0,0}", "moveLine(SpotPoint_0_p,1.2, 0.25, 0, 0)"};

// The lines after the move of a spot point without children.
Lines spotLines(const std::shared_ptr<TreeNode>& tree)
{
    // The size is tested first because std::equal, given one end only, reads four elements from
    // all.begin(). On a mismatch a marker comes back instead of an empty list, which would look
    // like the right answer for the unknown welding type.
    const Lines all = SpotHost::scriptOf(tree);
    if (all.size() < 4 || !std::equal(std::begin(kMove), std::end(kMove), all.begin()))
        return {"<move missing>"};
    // Four is the length of kMove, so a dry run script of five lines leaves just its sleep.
    return Lines(all.begin() + 4, all.end());
}

} // namespace

// A root, a project made new (it copies the installation's values and adds
// its first spot point), the installation at its defaults.
class SpotScriptTest : public ::testing::Test
{
protected:
    // Each initializer uses the member before it, so the members below must stay declared in this
    // order: host, root, projectTree, project.
    SpotScriptTest()
        : host(true)
        , root(host.addRoot())
        , projectTree(host.addProject(root))
        , project(SpotHost::of<Project>(projectTree))
    { }

    // The child is looked up again on each call, and at(0) throws if the project has no child.
    std::shared_ptr<TreeNode> firstSpot() const { return projectTree->getChildren().at(0); }
    std::shared_ptr<Spot> spot() const { return SpotHost::of<Spot>(firstSpot()); }

    SpotHost host;
    std::shared_ptr<TreeNode> root;
    std::shared_ptr<TreeNode> projectTree;
    std::shared_ptr<Project> project;
};

TEST_F(SpotScriptTest, NewProjectTakesTheInstallationValuesAndOneSpot)
{
    EXPECT_EQ(SpotHost::titles(projectTree), (std::vector<std::string>{"SpotPoint_0"}));
    // 180 and 22 can only have been copied: a project made without an installation keeps 10 and
    // 1.4. The same holds for the 5 and 3 below, against 10 and 1, while the two times are 1
    // either way.
    EXPECT_DOUBLE_EQ(project->standardSpotCurrent, 180);
    EXPECT_DOUBLE_EQ(project->standardSpotVoltage, 22);
    EXPECT_DOUBLE_EQ(project->standardLaserPeakPower, 5);
    EXPECT_DOUBLE_EQ(project->standardLaserScanningFrequency, 3);
    EXPECT_DOUBLE_EQ(project->standardSpotTime, 1);
    EXPECT_DOUBLE_EQ(project->standardLaserSpotTime, 1);
}

TEST_F(SpotScriptTest, SpotLinesOfEachForm)
{
    // ownValues is the opposite of the spot's chkSpotStandardParamClicked: true takes the numbers
    // from the spot, false from the project around it.
    struct Case
    {
        std::string name;
        int weldType;
        int communication;
        bool dryRun;
        bool ownValues;
        Lines expected;
    };
    // The dry run wins over welding type and communication, leaving the sleep alone. For the arc,
    // communication picks the form: the spot's own 10 and 1.4 reach the device service unchanged,
    // but the analog outputs as 0.181818 and 0.28. The laser lines have the same form under either
    // communication value. Own and project values differ there in the scanning frequency, 5
    // against 3, as the peak power is 5 in both.
    const std::vector<Case> cases{
        {"dry run, I/O", 0, 0, true, true, {"sleep(1)"}},
        {"dry run, device", 0, 1, true, true, {"sleep(1)"}},
        {"dry run, laser", 1, 0, true, true, {"sleep(1)"}},
        {"arc through I/O", 0, 0, false, true,
            {"setStandardAnalogOutput(given_current_port,0.181818)", "setStandardAnalogOutput(given_voltage_port,0.28)",
                "setStandardDigitalOutput(arc_port,true)", "sleep(1)", "setStandardDigitalOutput(arc_port,false)",
                "setStandardAnalogOutput(given_current_port,0)", "setStandardAnalogOutput(given_voltage_port,0)"}},
        // No process row has the default id (-1): the arc simply goes off.
        {"arc through the device service", 0, 1, false, true,
            {"weld_rpc_service.setCurrent(10)", "weld_rpc_service.setVoltageSeparationModel(1.4)",
                "weld_pre_flow_under_way=0.5", "weld_rpc_service.setGasStatus(1)", "sleep(0.5)",
                "weld_pre_flow_under_way=false", "weld_rpc_service.setGasStatus(2)",
                "weld_rpc_service.setWeldingStatus(1)", "sleep(1)", "sleep(0)",
                "weld_rpc_service.setWeldingStatus(2)"}},
        {"laser, own values", 1, 1, false, true,
            {"peak_power_number=5", "scanning_frequency_number=5", "slow_rise_number=0", "slow_fall_number=0",
                "setStandardAnalogOutput(peak_power_io,5)", "setStandardDigitalOutput(laser_arc_start_output_io,true)",
                "setStandardAnalogOutput(scanning_frequency_io,5)", "sleep(1)",
                "setStandardDigitalOutput(laser_arc_start_output_io,false)",
                "setStandardAnalogOutput(peak_power_io,0.0)", "setStandardAnalogOutput(scanning_frequency_io,0.0)"}},
        {"laser, project values", 1, 0, false, false,
            {"peak_power_number=5", "scanning_frequency_number=3", "slow_rise_number=0", "slow_fall_number=0",
                "setStandardAnalogOutput(peak_power_io,5)", "setStandardDigitalOutput(laser_arc_start_output_io,true)",
                "setStandardAnalogOutput(scanning_frequency_io,3)", "sleep(1)",
                "setStandardDigitalOutput(laser_arc_start_output_io,false)",
                "setStandardAnalogOutput(peak_power_io,0.0)", "setStandardAnalogOutput(scanning_frequency_io,0.0)"}},
        {"arc, project values through the device service", 0, 1, false, false,
            {"weld_rpc_service.setCurrent(180)", "weld_rpc_service.setVoltageSeparationModel(22)",
                "weld_pre_flow_under_way=0.5", "weld_rpc_service.setGasStatus(1)", "sleep(0.5)",
                "weld_pre_flow_under_way=false", "weld_rpc_service.setGasStatus(2)",
                "weld_rpc_service.setWeldingStatus(1)", "sleep(1)", "sleep(0)",
                "weld_rpc_service.setWeldingStatus(2)"}},
        // A welding type the plug-in does not know: the move only.
        {"unknown welding type", 7, 0, false, true, {}},
    };
    // The cases run on one tree, so each sets all four settings anew and nothing carries over from
    // the case before.
    for (const Case& c : cases) {
        host.setInstallation("weldTypeIndex", c.weldType);
        host.setInstallation("communicationTypeIndex", c.communication);
        // The dry run flag sits on the root node, not on the spot or its project, yet it decides
        // what the spot writes.
        SpotHost::of<WeldProgramNodeContribution>(root)->weldImitateRun = c.dryRun;
        spot()->chkSpotStandardParamClicked = !c.ownValues;
        EXPECT_EQ(spotLines(firstSpot()), c.expected) << c.name;
    }
}

// The end of the device form depends on the default arc row. With end current, end voltage and
// extinguishing time all 0 it is one line that turns the arc off; a non-zero current or time
// brings the long form.
TEST_F(SpotScriptTest, DeviceFormEndsWithTheDefaultRowsEndValues)
{
    host.setInstallation("communicationTypeIndex", 1);
    SpotHost::of<WeldProgramNodeContribution>(root)->weldImitateRun = false;
    spot()->chkSpotStandardParamClicked = false;
    struct Case
    {
        double offCurrent;
        double offVoltage;
        double extinguishing;
        Lines end;
    };
    // The end current is written while the arc still burns, then come arc off, both values to 0,
    // and gas on and off. The extinguishing time is slept twice, before the arc goes off and while
    // the gas flows, so 0.3 gives two sleep(0.3) lines.
    const Lines fullEnd20{"weld_rpc_service.setCurrent(20)", "weld_rpc_service.setVoltageSeparationModel(0)",
        "sleep(0)", "weld_rpc_service.setWeldingStatus(2)", "weld_rpc_service.setCurrent(0)",
        "weld_rpc_service.setVoltageSeparationModel(0)", "weld_rpc_service.setGasStatus(1)", "sleep(0)",
        "weld_rpc_service.setGasStatus(2)"};
    const std::vector<Case> cases{
        {0, 0, 0, {"weld_rpc_service.setWeldingStatus(2)"}},
        {20, 0, 0, fullEnd20},
        // An extinguishing time alone also asks for the full end.
        {0, 0, 0.3,
            {"weld_rpc_service.setCurrent(0)", "weld_rpc_service.setVoltageSeparationModel(0)", "sleep(0.3)",
                "weld_rpc_service.setWeldingStatus(2)", "weld_rpc_service.setCurrent(0)",
                "weld_rpc_service.setVoltageSeparationModel(0)", "weld_rpc_service.setGasStatus(1)", "sleep(0.3)",
                "weld_rpc_service.setGasStatus(2)"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case writes the same row 3 again, so its values replace those of the previous case.
        host.setDefaultArcRow(3, cases[i].offCurrent, cases[i].offVoltage, cases[i].extinguishing);
        const Lines lines = spotLines(firstSpot());
        // This has to stop the test, because begin() + 10 on a shorter list would be undefined.
        ASSERT_GE(lines.size(), 10u) << "case " << i;
        // The ten lines skipped run from setCurrent to the sleep(0) after the spot time, as in the
        // device case of the test above. The eleventh is where the end starts.
        EXPECT_EQ(Lines(lines.begin() + 10, lines.end()), cases[i].end) << "case " << i;
    }
}

TEST_F(SpotScriptTest, DirectDriverMachineWritesTheSameDeviceLines)
{
    host.host.installationDataModel()->set("selectWeldingMachineName", std::string("AOTAI"));
    host.setInstallation("weldingMachineType", 3);
    host.setInstallation("communicationTypeIndex", 1);
    SpotHost::of<WeldProgramNodeContribution>(root)->weldImitateRun = false;
    const Lines lines = spotLines(firstSpot());
    // Ten lines up to the end plus the one-line end make 11, the same count as for the device form
    // without a default row.
    ASSERT_EQ(lines.size(), 11u);
    // The checkbox is left untouched here, so 180 also shows that a new spot follows its project's
    // values; its own current would be 10.
    EXPECT_EQ(lines.front(), "weld_rpc_service.setCurrent(180)");
    EXPECT_EQ(lines.back(), "weld_rpc_service.setWeldingStatus(2)");
}

TEST_F(SpotScriptTest, RootCommandBuildsAProjectWithItsFirstSpot)
{
    // The command is called on the root's contribution, while the result is read from the tree:
    // the new project is expected as the root's last child, with its first spot already below it.
    auto rootNode = SpotHost::of<WeldProgramNodeContribution>(root);
    rootNode->buildSpotWeldProject();
    const auto built = root->getChildren().back();
    ASSERT_TRUE(SpotHost::of<Project>(built));
    EXPECT_EQ(SpotHost::titles(built), (std::vector<std::string>{"SpotPoint_0"}));
}

// This test builds its own host because the fixture would put a project around the spot. With just
// a folder between spot and root there is no project to take values from, but the dry run flag of
// the root is still found.
TEST(SpotScriptOutsideAProject, SpotBelowAFolderOfTheRootUsesItsOwnValues)
{
    SpotHost host(true);
    const auto root = host.addRoot();
    const auto folder = root->addChild(host.host.programModel()->createFolderNode());
    const auto tree = folder->addChild(host.make<SpotProgramNodeService>());
    // 2.5 differs from the usual spot time of 1, so the sleep line tells whether the spot's own
    // value was used.
    SpotHost::of<Spot>(tree)->spotTime = 2.5;
    SpotHost::of<WeldProgramNodeContribution>(root)->weldImitateRun = true;
    EXPECT_EQ(spotLines(tree), (Lines{"sleep(2.5)"}));
}
