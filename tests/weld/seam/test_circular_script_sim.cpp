// The circular segment: its two taught points and its script (arc or full
// circle, path mode, blend and time, the controller's weaving, the end of
// the weld as the weld start's last segment).

#include <gtest/gtest.h>

#include "seam_host.h"

using namespace seam_test;
using weld_common_datatype::welder_move::END_POINT;
using weld_common_datatype::welder_move::VIA_POINT;

namespace {

// The lines of a new node, whose untaught points are written as six zeros. The names carry the
// title Circular_0, so these constants fit only the first circular segment of a fixture.
const std::string kOffset = "setTcpOffset({0,0,0,0,0,0})";
const std::string kVia = "Circular_0_via_p = {0,0,0,0,0,0}";
const std::string kEnd = "Circular_0_end_p = {0,0,0,0,0,0}";

} // namespace

TEST(CircularNode, BecomesDefinedWithItsSecondTaughtPointInEitherOrder)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    EXPECT_EQ(circular->getTitle(), "Circular_0");
    EXPECT_FALSE(circular->isDefined());
    const std::vector<double> six(6, 0.5);
    // The end point goes first on purpose: one taught point must not define the node, whichever of
    // the two it is.
    circular->setPose(END_POINT, {1, 2, 3, 4, 5, 6}, six, six);
    EXPECT_TRUE(circular->endPositionAccess);
    EXPECT_FALSE(circular->viaPositionAccess);
    EXPECT_FALSE(circular->isDefined());
    // Any point value other than the end point is the via point.
    circular->setPose(
        static_cast<weld_common_datatype::welder_move::WeldCircularPoint>(2), {7, 8, 9, 1, 2, 3}, six, six);
    EXPECT_EQ(std::vector<double>(circular->viaPose), (std::vector<double>{7, 8, 9, 1, 2, 3}));
    EXPECT_TRUE(circular->isDefined());
    EXPECT_EQ(std::string(circular->firstPointInverseSolutionOfCoordinateSystem), "");
}

TEST(CircularNode, SettersAreUndoableSteps)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    // The two circle types are separate flags but change in one named undo step. A single undo
    // must bring both back, or the node would be left with neither or both set.
    circular->setCircleMotionType(5);
    EXPECT_TRUE(circular->fixCircleType);
    EXPECT_FALSE(circular->unconstrainedCircleType);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_circleMotionType");
    fixture.undo()->undo();
    EXPECT_FALSE(circular->fixCircleType);
    EXPECT_TRUE(circular->unconstrainedCircleType);

    // Without a second argument the call enables the point, and each point has its own switch.
    circular->setMoveToPointEnabled(VIA_POINT);
    circular->setMoveToPointEnabled(END_POINT, false);
    EXPECT_TRUE(circular->viaPositionAccess);
    EXPECT_FALSE(circular->endPositionAccess);
}

struct CircleCase
{
    const char* name;
    // Changes a new node before its script is written. An empty function therefore stands for the
    // defaults.
    std::function<void(CircularProgramNodeContribution&)> set;
    Lines expected;
};

class CircularMoves : public ::testing::TestWithParam<CircleCase>
{ };

// The linear segment behind the circular one keeps the end of the weld out of the script, so the
// expected lines hold the circle alone. The speed 0.008 is the plain row's 8 mm/s in metres per
// second.
TEST_P(CircularMoves, WriteOffsetModePointsAndMoves)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    fixture.addLinear(); // not the last segment
    GetParam().set(*circular);
    EXPECT_EQ(SeamHost::scriptOf(*circular), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CircularMoves,
    ::testing::Values(CircleCase{"NewNodeArc", [](CircularProgramNodeContribution&) {},
                          {kOffset, "setCirclePathMode(0)", kVia, kEnd,
                              "moveCircle(Circular_0_via_p, Circular_0_end_p, 1.2, 0.008, 0, 0);"}},
        CircleCase{"FixedWinsAndBlendOnlyForOne",
            [](CircularProgramNodeContribution& c) {
                // The unconstrained flag is still set from the defaults, so both are on here and
                // the fixed type must decide: mode 1, not 0.
                c.fixCircleType = true;
                // Blend type 1 is the one that writes the node's blend radius, 0.02 in the move.
                // Type 2 in the next case gives 0, the same as no blend.
                c.circleBlendType = 1;
            },
            {kOffset, "setCirclePathMode(1)", kVia, kEnd,
                "moveCircle(Circular_0_via_p, Circular_0_end_p, 1.2, 0.008, 0.02, 0);"}},
        CircleCase{"NoPathModeAndBlendTwoIsNone",
            [](CircularProgramNodeContribution& c) {
                // With neither circle type set, the path mode line is left out and no default mode
                // is written in its place.
                c.unconstrainedCircleType = false;
                c.circleBlendType = 2;
            },
            {kOffset, kVia, kEnd, "moveCircle(Circular_0_via_p, Circular_0_end_p, 1.2, 0.008, 0, 0);"}},
        CircleCase{"FullCircleTimedFirstMoveOnly",
            [](CircularProgramNodeContribution& c) {
                // A full circle is two arcs: from the start through the via point to the end
                // point, then through a computed fourth point back to the start. The start is read
                // at run time with getTargetTcpPose, so it must be stored before the first move.
                // The do block keeps these names local.
                c.fullCircleType = true;
                // Motion type 2 is what puts the time into the move; the other cases leave it at
                // 0. The 3 appears on the first arc only, and the second keeps 0.
                c.motionType = 2;
                c.motionTime = 3;
            },
            {kOffset, "setCirclePathMode(0)", kVia, kEnd, "do", "  local Circular_0_first_node_p = getTargetTcpPose()",
                "  local Circular_0_fourth_node_p = {}",
                "  Circular_0_fourth_node_p = calculateCircleFourthPoint(Circular_0_first_node_p,Circular_0_via_p,"
                "Circular_0_end_p,1)",
                "  moveCircle(Circular_0_via_p, Circular_0_end_p, 1.2, 0.008, 0, 3);",
                "  moveCircle(Circular_0_fourth_node_p,Circular_0_first_node_p,1.2,0.008,0,0)", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CircularScript, WeavesAsTheRowSaysAndEndsTheWeldAsLastSegment)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    CraftParam row = plainRow();
    // Weave 2 is the controller's own spiral: the five plain lines stay as they are, at indices 3
    // to 7, between weaveStart and weaveEnd.
    row.craft_weave = 2;
    row.craft_frequency = 1;
    row.craft_amplitude = 2;
    fixture.setRows({row});
    fixture.apply(Welding{});
    const Lines lines = SeamHost::scriptOf(*circular);
    // Guards the indices up to 10 and the iterator begin() + 11 used below.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[0], "do");
    EXPECT_EQ(lines[1],
        "  "
            + fixture.install()->getWeaveScript(
                fixture.weldStart->obtainWeldingProcessParameterInformation(), "SPIRAL"));
    EXPECT_EQ(lines[2], "  weaveStart(weave_SPIRAL_param)");
    EXPECT_EQ(lines[8], "  weaveEnd()");
    EXPECT_EQ(lines[9], "end");
    // The speed release and the arc end stand outside the do block, so weaving has stopped before
    // the arc is ended.
    EXPECT_EQ(lines[10], "speedFractionCritical(false)");
    const Lines end(lines.begin() + 11, lines.end());
    EXPECT_EQ(end, ioArcEnd(true));

    // A crescent row gives the plain arc; without a row the weld start's speed, as stored.
    row.craft_weave = 3;
    fixture.setRows({row});
    // The offset as first line shows that no do block was opened: the computed crescent path
    // exists for linear segments, not for circular ones.
    EXPECT_EQ(SeamHost::scriptOf(*circular)[0], kOffset);
    fixture.weldStart->parameterID = -1;
    EXPECT_EQ(SeamHost::scriptOf(*circular)[4], "moveCircle(Circular_0_via_p, Circular_0_end_p, 1.2, 0.25, 0, 0);");
}

TEST(CircularScript, RowMissingFromTheInstallationWritesNoMoveAtSpeedZero)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    fixture.addLinear();
    // The installation holds only row 1. An id that is chosen but not found differs from -1, no
    // row chosen, where the weld start's own speed is used: here there is no speed to move at, so
    // no arc may be written at all.
    fixture.weldStart->parameterID = 42;
    const Lines lines = SeamHost::scriptOf(*circular);
    for (const auto& line : lines)
        EXPECT_EQ(line.find("moveCircle"), std::string::npos) << line;
}
