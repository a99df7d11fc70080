// The bind folder breaks the weld: its first point ends the arc, its last
// strikes it again with the values in force; nothing welds in a dry run.

#include <algorithm>

#include <gtest/gtest.h>

#include "seam_host.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

using namespace seam_test;

namespace {

// Compares whole lines, leading spaces included. The laser case at the end of the tests relies on
// this and looks for its strike with the two spaces of the enclosing block.
bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Asks the weld start alone for its strike, through a writer of its own. The expected restart
// therefore follows whatever the weld start writes, and no second list of lines has to be kept in
// step with it.
Lines weldStartArcStart(SeamHost& fixture)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    fixture.weldStart->artsen350ActualScript(writer);
    return writer->lines();
}

} // namespace

TEST(BindNode, DefaultsNameAndUndoableTeach)
{
    SeamHost fixture;
    auto points = fixture.addBindFolder(1);
    auto& bind = *points[0];
    EXPECT_EQ(bind.getTitle(), "BindPoint_0");
    EXPECT_FALSE(bind.isDefined());
    EXPECT_TRUE(bind.pbnMovejSelect);
    EXPECT_DOUBLE_EQ(bind.bindMovejSpeed, 1.0471975511965976);
    // Teaching has to be a single undo step: the one undo below takes back the defined state, the
    // move-to-point switch and the pose together, and the pose returns to six zeros.
    bind.setPose({1, 2, 3, 4, 5, 6}, {0.1, 0, 0, 0, 0, 0}, {0.2, 0, 0, 0, 0, 0});
    EXPECT_TRUE(bind.isDefined());
    EXPECT_TRUE(bind.pbnMovelToPointEnable);
    fixture.undo()->undo();
    EXPECT_FALSE(bind.isDefined());
    EXPECT_FALSE(bind.pbnMovelToPointEnable);
    EXPECT_EQ(std::vector<double>(bind.bindPointPose), std::vector<double>(6, 0.0));

    // The two move types exclude each other, so choosing the linear move must also clear the joint
    // move's flag.
    bind.setPbnMoveType(tesk::velk_scope::MoveNode::MOVE_L, true);
    EXPECT_TRUE(bind.pbnMovelSelect);
    EXPECT_FALSE(bind.pbnMovejSelect);
    // Stop and blend are a pair kept separately for each move type. Clearing the joint stop
    // selects the joint blend and leaves the linear move's stop as it was.
    bind.setRdoStop(tesk::velk_scope::MoveNode::MOVE_J, false);
    EXPECT_FALSE(bind.rdoMovejStopIsClicked);
    EXPECT_TRUE(bind.rdoMovejBlendIsClicked);
    EXPECT_TRUE(bind.rdoMovelStopIsClicked);
    // Type value 7 is stored as the joint acceleration, even though the node's chosen move is
    // linear at this point.
    bind.setAcc(static_cast<tesk::velk_scope::MoveNode::ConfigType>(7), 2.5);
    EXPECT_DOUBLE_EQ(bind.bindMovejAcc, 2.5);
}

// A point's role comes from its place in the folder: points[0] ends the arc, points[1] only moves
// and points[2] strikes again. The linear segments on both sides put the folder in the middle of
// the weld.
TEST(BindScript, FirstEndsMiddleMovesLastStrikesAgain)
{
    SeamHost fixture;
    fixture.addLinear();
    auto points = fixture.addBindFolder(3);
    fixture.addLinear();
    points[2]->setPbnMoveType(tesk::velk_scope::MoveNode::MOVE_L, true);
    points[2]->bindMovelTime = 4; // time mode is off: written as 0

    // The speed fraction is released before the move and the arc is ended after it, so the torch
    // is already at the point when the current falls. The speed 1.0472 is the default
    // 1.0471975511965976 cut to six significant digits. Detection is on by default, hence
    // ioArcEnd(true) with its kill.
    const Lines first = SeamHost::scriptOf(*points[0]);
    EXPECT_EQ(first,
        joined({{"speedFractionCritical(false)", "setTcpOffset({0,0,0,0,0,0})", "BindPoint_0_p = {0,0,0,0,0,0}",
                    "BindPoint_0_q = {0,0,0,0,0,0}",
                    "moveJoint(inverseKinematics(BindPoint_0_q,BindPoint_0_p), 1.39626, 1.0472, 0, 0)"},
            ioArcEnd(true)}));
    // Offset, pose, joints and move: the first point's script without the speed line in front and
    // the arc end behind.
    EXPECT_EQ(SeamHost::scriptOf(*points[1]).size(), 4u);
    const Lines last = SeamHost::scriptOf(*points[2]);
    // Index 3 is the move because the last point has no speedFractionCritical(false) before it.
    // The stored time of 4 must not show up as the final argument.
    EXPECT_EQ(last[3], "moveLine(BindPoint_2_p,1.2, 0.25, 0, 0)");
    // The strike comes after the move and after the speed fraction is made critical again, so the
    // arc burns only once the torch has reached the point where the weld goes on.
    EXPECT_EQ(
        Lines(last.begin() + 4, last.end()), joined({{"speedFractionCritical(true)"}, weldStartArcStart(fixture)}));
}

TEST(BindScript, TheDeviceFormStopsAndRestartsTheDetectionThreadToo)
{
    SeamHost fixture;
    // Weld type 0 with communication 1: arc welding whose commands go through weld_rpc_service and
    // not through the I/O ports.
    fixture.apply(Welding{0, 1});
    fixture.install()->weldingMachineType = 0;
    fixture.addLinear();
    auto points = fixture.addBindFolder(2);
    fixture.addLinear();
    EXPECT_TRUE(contains(SeamHost::scriptOf(*points[0]), "kill(detection_arcing_thread)"));
    const Lines restart = SeamHost::scriptOf(*points[1]);
    EXPECT_TRUE(contains(restart, "run(detection_arcing_thread)"));
    EXPECT_TRUE(contains(restart, "weld_rpc_service.setWeldingStatus(1)"));
}

struct DryRunCase
{
    const char* name;
    int weldType;
};

class BindDryRun : public ::testing::TestWithParam<DryRunCase>
{ };

TEST_P(BindDryRun, NothingWeldsAndNothingIsEnded)
{
    SeamHost fixture;
    Welding welding;
    welding.weldType = GetParam().weldType;
    welding.dryRun = true;
    fixture.apply(welding);
    fixture.addLinear();
    auto points = fixture.addBindFolder(2);
    fixture.addLinear();
    // The fifth line is the speed release in front of the four move lines. A dry run keeps it and
    // drops just the end of the arc.
    EXPECT_EQ(SeamHost::scriptOf(*points[0]).size(), 5u); // speedFractionCritical and the move
    // Here the four move lines come first and the critical speed fraction closes the script. Its
    // being the last line shows that no strike follows.
    const Lines last = SeamHost::scriptOf(*points[1]);
    EXPECT_EQ(last.size(), 5u);
    EXPECT_EQ(last.back(), "speedFractionCritical(true)");
}

INSTANTIATE_TEST_SUITE_P(Forms, BindDryRun, ::testing::Values(DryRunCase{"Arc", 0}, DryRunCase{"Laser", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BindScript, LoneSuppressedAndUnknownWelding)
{
    SeamHost fixture;
    fixture.addLinear();
    // A lone point is first and last at once. The first point's role wins: it ends the arc and
    // does not strike it again.
    auto lone = fixture.addBindFolder(1);
    EXPECT_TRUE(contains(SeamHost::scriptOf(*lone[0]), "setStandardDigitalOutput(arc_port,false)"));
    EXPECT_FALSE(contains(SeamHost::scriptOf(*lone[0]), "speedFractionCritical(true)"));

    auto pair = fixture.addBindFolder(3);
    // Suppressed points do not count when roles are given out, so pair[1] becomes the first point
    // and opens with the speed release. The lone point's folder is still in the tree, which shows
    // that roles are counted within each folder.
    fixture.treeOf(pair[0].get())->setSuppressed(true);
    EXPECT_EQ(SeamHost::scriptOf(*pair[1])[0], "speedFractionCritical(false)");

    // Weld type 2 is neither arc nor laser, so even the line that makes the speed fraction
    // critical is left out.
    fixture.apply(Welding{2});
    EXPECT_EQ(SeamHost::scriptOf(*pair[2]).size(), 4u); // the move alone
}

struct RestartCase
{
    const char* name;
    Welding welding;
    const char* assignedAgain; // a line of the weld start's own values
    const char* struck; // the strike itself
};

class BindRestartAfterWeldParameters : public ::testing::TestWithParam<RestartCase>
{ };

// A weld-parameters node between the weld start and the bind folder holds
// the values in force: the restart strikes with them and never writes the
// weld start's own values over them.
TEST_P(BindRestartAfterWeldParameters, StrikesWithTheValuesInForce)
{
    const RestartCase& c = GetParam();
    SeamHost fixture;
    fixture.real<WeldParametersProgramNodeService>();
    fixture.apply(c.welding);
    fixture.addLinear();
    auto parameters = fixture.append<WeldParametersProgramNodeService, WeldParametersProgramNodeContribution>(
        fixture.weldStartTree);
    // A current that differs from the weld start's own, so the device case can tell
    // setCurrent(120) from setCurrent(180).
    parameters->onCurrentPara = 120.0;
    auto points = fixture.addBindFolder(2);
    fixture.addLinear();

    const Lines restart = SeamHost::scriptOf(*points[1]);
    EXPECT_TRUE(contains(restart, c.struck)) << ::testing::PrintToString(restart);
    EXPECT_FALSE(contains(restart, c.assignedAgain)) << ::testing::PrintToString(restart);

    // Without the node the weld start's own strike is written again.
    fixture.weldStartTree->removeChild(fixture.treeOf(parameters.get()));
    // The same point in the same tree now writes the line that was absent before, which proves
    // that the node caused the absence and not a wrongly spelled expectation.
    EXPECT_TRUE(contains(SeamHost::scriptOf(*points[1]), c.assignedAgain));
}

// In the device form both lines set the current and differ only in its value. In the I/O and laser
// forms the values already sit in script variables, so the restart only switches an output, and
// assigning the variable again would undo the node's setting.
INSTANTIATE_TEST_SUITE_P(Forms, BindRestartAfterWeldParameters,
    ::testing::Values(RestartCase{"Io", Welding{}, "on_arc_current=3.27273", "setStandardDigitalOutput(arc_port,true)"},
        RestartCase{"Device", Welding{0, 1}, "weld_rpc_service.setCurrent(180)", "weld_rpc_service.setCurrent(120)"},
        RestartCase{
            "Laser", Welding{1}, "peak_power_number=0", "  setStandardDigitalOutput(laser_arc_start_output_io,true)"}),
    [](const auto& info) { return std::string(info.param.name); });
