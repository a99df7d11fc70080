// The linear segment's script: the plain move, the controller's weaves, the
// computed crescent and trapezoid paths, and the end of the weld written by
// the weld start's last segment only when the weld start struck an arc.

#include <algorithm>

#include <gtest/gtest.h>
#include <velk_sdk/robot_proxy.h>

#include "foundation/common_function.h"
#include "seam_host.h"
#include "weave/crescentweave.h"

using namespace seam_test;

namespace {

// The pose set in EndsOnlyWhatTheWeldStartStarted, at six significant digits. The joints stay zero
// because that test sets only the pose.
const Lines kEndPoint{"Linear_0_end_p = {0.1,0.2,0.3,0,3.14159,0}", "Linear_0_end_q = {0,0,0,0,0,0}"};
const std::string kMove8 = "moveLine(Linear_0_end_p,1.2, 0.008, 0, 0)";
// The order matters: the end current and voltage first, a wait while they act, then the arc off
// with status 2. Only after that are both values set to 0 and the gas run on for half a second
// before it is shut.
const Lines kDeviceEnd{"weld_rpc_service.setCurrent(90)", "weld_rpc_service.setVoltageSeparationModel(18)",
    "sleep(0.5)", "weld_rpc_service.setWeldingStatus(2)", "weld_rpc_service.setCurrent(0)",
    "weld_rpc_service.setVoltageSeparationModel(0)", "weld_rpc_service.setGasStatus(1)", "sleep(0.5)",
    "weld_rpc_service.setGasStatus(2)"};

struct LastSegmentCase
{
    const char* name;
    Welding welding;
    // Only what follows the move. The test itself puts the end point and the move in front, since
    // these are the same for all forms apart from the speed.
    Lines expectedAfterMove;
};

// Starts from the default Welding and applies one change, so each case shows only what sets it
// apart from I/O arc welding with detection.
Welding welding(std::function<void(Welding&)> change)
{
    Welding w;
    change(w);
    return w;
}

class LinearLastSegment : public ::testing::TestWithParam<LastSegmentCase>
{ };

} // namespace

// The single segment is also the last one, so it carries the end of the weld. What it writes must
// mirror what the weld start did: an arc that was not struck, or was struck in another form, must
// not be ended here.
TEST_P(LinearLastSegment, EndsOnlyWhatTheWeldStartStarted)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    linear->endPose = std::vector<double>{0.1, 0.2, 0.3, 0, 3.14159, 0};
    fixture.apply(GetParam().welding);
    Lines expected = kEndPoint;
    // With no row chosen the move takes the weld start's own speed, 0.25, in place of the row's
    // 0.008.
    if (GetParam().welding.parameterId < 0)
        expected.push_back("moveLine(Linear_0_end_p,1.2, 0.25, 0, 0)");
    else
        expected.push_back(kMove8);
    expected.insert(expected.end(), GetParam().expectedAfterMove.begin(), GetParam().expectedAfterMove.end());
    EXPECT_EQ(SeamHost::scriptOf(*linear), expected);
}

// The speed release leads in each case, dry runs included. The forms differ in when the detection
// thread is stopped: the device form kills it before touching the current, the I/O form only after
// the arc port is off.
INSTANTIATE_TEST_SUITE_P(Forms, LinearLastSegment,
    ::testing::Values(
        LastSegmentCase{"IoWithDetection", Welding{}, joined({{"speedFractionCritical(false)"}, ioArcEnd(true)})},
        LastSegmentCase{"IoWithoutDetection", welding([](Welding& w) { w.arcDetection = false; }),
            joined({{"speedFractionCritical(false)"}, ioArcEnd(false)})},
        LastSegmentCase{"DeviceKillsFirst", welding([](Welding& w) { w.communication = 1; }),
            joined({{"speedFractionCritical(false)", "kill(detection_arcing_thread)", "sleep(0)"}, kDeviceEnd})},
        LastSegmentCase{"AnyNonZeroCommunicationIsTheDevice", welding([](Welding& w) {
                            // The form is chosen by zero or non-zero, so 7 must give the same
                            // lines as 1. With detection off, the kill goes but the sleep(0)
                            // stays.
                            w.communication = 7;
                            w.arcDetection = false;
                        }),
            joined({{"speedFractionCritical(false)", "sleep(0)"}, kDeviceEnd})},
        LastSegmentCase{
            "DryRunWritesNoArcEnd", welding([](Welding& w) { w.dryRun = true; }), {"speedFractionCritical(false)"}},
        LastSegmentCase{"ArcSwitchedOffAtTheWeldStart", welding([](Welding& w) { w.strikeArc = false; }),
            {"speedFractionCritical(false)"}},
        LastSegmentCase{"LaserFalls", welding([](Welding& w) { w.weldType = 1; }),
            joined({{"speedFractionCritical(false)"}, laserFall()})},
        LastSegmentCase{"LaserDryRunWritesNothing", welding([](Welding& w) {
                            w.weldType = 1;
                            w.dryRun = true;
                        }),
            {"speedFractionCritical(false)"}},
        // No arc to end; the speed fraction the weld start's approach made
        // critical is released all the same.
        LastSegmentCase{"NoRowMovesAtTheWeldStartSpeedAndEndsNoArc", welding([](Welding& w) { w.parameterId = -1; }),
            {"speedFractionCritical(false)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinearScript, DeviceFormWithOnlyZeroEndValuesSwitchesTheArcOffAlone)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    CraftParam row = plainRow();
    // Values this close to zero, on either side of it, count as zero. An exact comparison with 0
    // would still write current and voltage lines for them.
    row.craft_off_current = 1e-10;
    row.craft_off_voltage = -1e-10;
    row.craft_arc_extinguishing_time = 0;
    fixture.setRows({row});
    fixture.apply(welding([](Welding& w) { w.communication = 1; }));
    const Lines lines = SeamHost::scriptOf(*linear);
    // Taken from the end of the script, so the tail also proves that nothing follows status 2: the
    // zero values, the gas lines and the half-second waits of kDeviceEnd are all gone.
    const Lines tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (Lines{"kill(detection_arcing_thread)", "sleep(0)", "weld_rpc_service.setWeldingStatus(2)"}));
}

TEST(LinearScript, OnlyTheLastTrajectorySegmentEndsTheWeld)
{
    SeamHost fixture;
    auto first = fixture.addLinear();
    // The numbers go into the titles, and the titles into the script's variable names. Set by
    // hand, they give the first segment the name Linear_0 that is expected below.
    first->identity().setNumber(0);
    auto second = fixture.addLinear();
    second->identity().setNumber(1);
    EXPECT_EQ(SeamHost::scriptOf(*first).back(), "moveLine(Linear_0_end_p,1.2, 0.008, 0, 0)");
    // Closing the gas port is the last line of the I/O arc end, so seeing it at the back is enough
    // to know that the whole end was written.
    EXPECT_EQ(SeamHost::scriptOf(*second).back(), "setStandardDigitalOutput(gas_port,false)");
    // A suppressed last segment hands the end to the one before it.
    second->isSuppress = true;
    // The segment's own switch and the tree node's flag are two separate values, and the test sets
    // both to suppress the segment.
    fixture.treeOf(second.get())->setSuppressed(true);
    EXPECT_EQ(SeamHost::scriptOf(*first).back(), "setStandardDigitalOutput(gas_port,false)");
}

TEST(LinearScript, ARowTheInstallationNoLongerHoldsWritesNoMoveAtSpeedZero)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    fixture.weldStart->parameterID = 42;
    // The whole script is empty, the end point lines included, although this is the last segment.
    // Compare a parameter id of -1, which still moves at the weld start's speed.
    EXPECT_TRUE(SeamHost::scriptOf(*linear).empty());
}

TEST(LinearScript, MoveSettingsAndSwitches)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    fixture.addLinear(); // not the last segment
    linear->blendType = 1;
    // The radius is held in millimetres and written in metres: 20 becomes 0.02. Blend type 1 is
    // what makes it count.
    linear->blendRadius = 20.0;
    EXPECT_EQ(SeamHost::scriptOf(*linear).back(), "moveLine(Linear_0_end_p,1.2, 0.008, 0.02, 0)");

    // This switch sits on the weld start, not on the segment, and silences the segment's whole
    // script.
    fixture.weldStart->movel_is_select = false;
    EXPECT_TRUE(SeamHost::scriptOf(*linear).empty());
    // Switched back on so that the empty script below can come only from the segment's own
    // suppression.
    fixture.weldStart->movel_is_select = true;

    linear->isSuppress = true;
    EXPECT_TRUE(SeamHost::scriptOf(*linear).empty());
}

TEST(LinearScript, UnknownWeaveWritesNoMotionButStillEndsTheWeld)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    CraftParam row = plainRow();
    // Weaves 0 to 4 are the ones these tests know as none, sine, spiral, crescent and trapezoid.
    // For 5 not even the end point is written, yet the arc is burning by now, so its end must
    // still follow.
    row.craft_weave = 5;
    fixture.setRows({row});
    EXPECT_EQ(SeamHost::scriptOf(*linear), joined({{"speedFractionCritical(false)"}, ioArcEnd(true)}));
}

TEST(LinearScript, SineWeaveBracketsTheMoveWithTheControllersWeaving)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    fixture.addLinear();
    CraftParam row = plainRow();
    row.craft_weave = 1;
    row.craft_frequency = 2;
    row.craft_amplitude = 3;
    fixture.setRows({row});
    const Lines lines = SeamHost::scriptOf(*linear);
    // Four lines of end point and pose records, then eight from do to end. The second segment
    // keeps the arc end out of this count.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Linear_0_end_p = {0,0,0,0,0,0}");
    EXPECT_EQ(lines[2], "last_node_pose = {0,0,0,0,0,0}");
    EXPECT_EQ(lines[3], "current_node_pose = {0,0,0,0,0,0}");
    EXPECT_EQ(lines[4], "do");
    EXPECT_EQ(lines[5],
        "  "
            + fixture.install()->getWeaveScript(fixture.weldStart->obtainWeldingProcessParameterInformation(), "SINE"));
    EXPECT_EQ(lines[6], "  weaveStart(weave_SINE_param)");
    // The end point is written a second time inside the block, as part of the plain move that the
    // weaving encloses.
    EXPECT_EQ(lines[7], "  Linear_0_end_p = {0,0,0,0,0,0}");
    EXPECT_EQ(lines[9], "  " + kMove8);
    EXPECT_EQ(lines[10], "  weaveEnd()");
    EXPECT_EQ(lines[11], "end");

    linear->linearWeaveType = 2; // leaves the two pose records out
    // The 12 lines from above less last_node_pose and current_node_pose.
    EXPECT_EQ(SeamHost::scriptOf(*linear).size(), 10u);
}

namespace {

// A 30 mm seam along x from the weld start's point, welded at 10 mm/s.
struct WeaveCase : SeamHost
{
    // Standing time is in milliseconds. The remaining row values are fixed at 10 mm/s, 2 Hz and 2
    // mm, and expectedPath counts on them.
    explicit WeaveCase(int weave, int standingTime)
    {
        weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, 3.14159265358979, 0, 0};
        linear = addLinear();
        linear->endPose = std::vector<double>{0.03, 0, 0.1, 3.14159265358979, 0, 0};
        row = plainRow();
        row.craft_speed = 10;
        row.craft_weave = static_cast<uint8_t>(weave);
        row.craft_frequency = 2;
        row.craft_amplitude = 2;
        row.craft_standing_time = static_cast<uint16_t>(standingTime);
        // The installation stores rows as formatted text, so a later change to the row member does
        // nothing until setRows is called again.
        setRows({row});
    }

    // Works out the path independently from the same inputs in metres and seconds. Speed,
    // frequency and amplitude are written in as numbers, so it holds only while the row keeps 10
    // mm/s, 2 Hz and 2 mm, and only for a segment that starts at the weld start's point.
    std::vector<std::vector<double>> expectedPath() const
    {
        weld_common_datatype::welder_move::CrescentWeaveParam param;
        param.amplitude = 0.002;
        param.hold_time[0] = param.hold_time[1] = row.craft_standing_time / 1000.0;
        param.direction = false;
        if (row.craft_weave == 3) {
            // 10 mm/s at 2 Hz is 5 mm of seam per swing. Divided by 1.2 for the crescent this
            // gives 4.16667 mm, and the 1200 also turns it into metres: 0.00416667.
            param.step = 10.0 / 2 / 1200;
            param.depth = 0.2;
        } else {
            // The trapezoid takes the full 5 mm, 0.005 m. Its hold distance is the way covered
            // during the dwell at 0.01 m/s: 200 ms gives 0.2 s and so 0.002 m.
            param.step = 10.0 / 2 / 1000;
            param.hold_distance[0] = param.hold_distance[1] = row.craft_standing_time / 1000.0 * 0.01;
        }
        return CrescentWeave().getWeavePathPointPoseByHoldDistance(
            weldStart->weldstart_pose, linear->endPose, param, std::make_shared<tesk::velk_sdk::RobotProxy>());
    }

    // Uses the plug-in's own number formatting, so that poses can be compared as text without
    // differences in rounding.
    static std::string pose(const std::vector<double>& p)
    {
        return tesk::velk_scope::CommonFunction::waypointPoseToQString(QVector<double>(p.begin(), p.end()))
            .toStdString();
    }

    std::shared_ptr<LinearProgramNodeContribution> linear;
    // A working copy of the row. After changing it, pass it to setRows.
    CraftParam row;
};

} // namespace

TEST(LinearWeave, CrescentWritesThePathAsArcsWithDwells)
{
    WeaveCase fixture(3, 0);
    const auto path = fixture.expectedPath();
    // Three points make one arc. The check also keeps path.size() - 1 in the loop below from
    // wrapping round on an empty path.
    ASSERT_GE(path.size(), 3u);
    const Lines lines = SeamHost::scriptOf(*fixture.linear);
    Lines expected{"Linear_0_end_p = {0.03,0,0.1,3.14159,0,0}", "Linear_0_end_q = {0,0,0,0,0,0}",
        "last_node_pose = {0,0,0.1,3.14159,0,0}", "current_node_pose = {0.03,0,0.1,3.14159,0,0}",
        "moveLine(" + WeaveCase::pose(path[0]) + ",0.2,0.01,0,0)", "setCirclePathMode(0)"};
    // After path[0] the points go in pairs, via point and arc end. Five points give two arcs:
    // path[1] with path[2], then path[3] with path[4]. With an even number the last point has no
    // partner and is left out.
    for (std::size_t j = 1; 2 * j <= path.size() - 1; ++j) {
        expected.push_back(
            "moveCircle(" + WeaveCase::pose(path[2 * j - 1]) + "," + WeaveCase::pose(path[2 * j]) + ",0.2,0.01,0,0)");
        // A dwell follows each arc even when the standing time is 0.
        expected.push_back("sleep(0)");
    }
    // The weave need not finish on the taught point, so a straight move closes the seam there
    // before the speed fraction is released and the arc ended.
    expected.push_back("moveLine(" + WeaveCase::pose({0.03, 0, 0.1, 3.14159265358979, 0, 0}) + ",0.2, 0.01, 0, 0)");
    expected.push_back("speedFractionCritical(false)");
    const Lines arcEnd = ioArcEnd(true);
    expected.insert(expected.end(), arcEnd.begin(), arcEnd.end());
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(fixture.linear->weaveProblem().isEmpty());
}

TEST(LinearWeave, TrapezoidDwellsOrBlendsByTheStandingTime)
{
    // The two ways to take a corner: with no standing time the moves blend by 0.001 and no sleep
    // is written; with 200 ms the blend is 0, so the torch really stops, and sleep(0.2) follows
    // each point.
    for (int standing : {0, 200}) {
        WeaveCase fixture(4, standing);
        fixture.addLinear(); // not last: the path alone
        const auto path = fixture.expectedPath();
        ASSERT_FALSE(path.empty());
        // The torch travels further than the seam is long because it swings sideways, so its own
        // speed has to be worked out from the seam's 10 mm/s. The result is in mm/s and the script
        // wants m/s.
        const double weaveSpeed = CrescentWeave().weldingSpeedToSwingWeldingSpeed(10, 2, 2) / 1000.0;
        Lines expected;
        for (const auto& point : path) {
            expected.push_back("moveLine(" + WeaveCase::pose(point) + ",0.2,"
                + QString::number(weaveSpeed, 'g', 6).toStdString() + (standing ? ",0,0)" : ",0.001,0)"));
            if (standing)
                expected.push_back("sleep(0.2)");
        }
        const Lines lines = SeamHost::scriptOf(*fixture.linear);
        // Cuts off the end point and pose records in front, four lines, and the closing move to
        // the taught end point behind.
        const Lines pathLines(lines.begin() + 4, lines.end() - 1);
        EXPECT_EQ(pathLines, expected) << "standing time " << standing;
    }
}

TEST(LinearWeave, AnEmptyPathIsNeverASuccess)
{
    WeaveCase fixture(3, 0);
    fixture.row.craft_frequency = 0; // no step: no path
    fixture.setRows({fixture.row});
    // Joints and the defined flag are filled in so that the weave is the only thing left that can
    // make the segment undefined.
    fixture.linear->endJoints = std::vector<double>(6, 0.0);
    fixture.linear->nodeIsDefine = true;
    EXPECT_FALSE(fixture.linear->weaveProblem().isEmpty());
    EXPECT_FALSE(fixture.linear->isDefined());
    // The lines before the weave stay and no move follows, but the arc the
    // weld start struck is still ended.
    const Lines lines = SeamHost::scriptOf(*fixture.linear);
    // Index 3 is the second pose record, the last line written before the weave. The arc end has
    // to follow it directly, with no move between them.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], "current_node_pose = {0.03,0,0.1,3.14159,0,0}");
    EXPECT_EQ(Lines(lines.begin() + 4, lines.end()), joined({{"speedFractionCritical(false)"}, ioArcEnd(true)}));

    fixture.row.craft_frequency = 2;
    fixture.setRows({fixture.row});
    // Nothing but the row has changed, so the state must be worked out anew from the
    // installation's table each time and not remembered from the failure.
    EXPECT_TRUE(fixture.linear->isDefined());
}

// A weave that does not fit the segment leaves it undefined, and its reason
// says what to change: the row's value and the range its cell takes, or how
// long the segment must be and the frequency that fits it as it is.
TEST(LinearWeave, AWeaveThatDoesNotFitSaysWhatToChange)
{
    const QString frequency0 = QStringLiteral("The weave frequency of process row 1 is 0 Hz, and a weave needs more "
                                              "than 0 Hz: set it between 1 and 100 Hz in the installation's "
                                              "process table.");
    // The least length is four steps: 10 mm/s / 2 Hz / 1.2 = 4.16667 mm, times 4 = 16.67 mm. The
    // text stops before the advice on frequency, which is added only where some frequency fits.
    const QString tooShort = QStringLiteral(
        "This segment is 10 mm long, and the crescent weave of process row 1 needs 16.67 mm at least (4 weave steps "
        "of 4.16667 mm at 10 mm/s and 2 Hz): teach its end point 16.67 mm or more from where the torch stands before "
        "it");
    struct Case
    {
        const char* name;
        int weave;
        double frequency;
        int amplitude;
        double endX, endZ; // m; the weld start stands at x 0, z 0.1
        // The full expected text. An empty one means that the weave fits and the segment counts as
        // defined.
        QString problem;
        double rx = 3.14159265358979; // of both points: the torch points down
        // The frequency the reason advises, which the weave then fits at.
        double advised = 0;
    };
    // For a crescent at 10 mm/s the frequency that fits is 4 * 10 / 1.2 / length in mm. A length
    // of 10 mm gives 3.33, rounded up to 4; 0.5 mm gives 66.67, rounded up to 67; 0.1 mm gives
    // 333.3, beyond the cell's 100, so only the end point is named as a remedy.
    const Case cases[] = {
        {"crescent at 0 Hz", 3, 0, 2, 0.03, 0.1, frequency0},
        {"sine at 0 Hz", 1, 0, 2, 0.03, 0.1, frequency0},
        {"trapezoid at -2 Hz", 4, -2, 2, 0.03, 0.1,
            QStringLiteral("The weave frequency of process row 1 is -2 Hz, and a weave needs more than 0 Hz: set it "
                           "between 1 and 100 Hz in the installation's process table.")},
        {"crescent of no amplitude", 3, 2, 0, 0.03, 0.1,
            QStringLiteral("The weave amplitude of process row 1 is 0 mm, and a weave needs more than 0 mm: set it "
                           "between 1 and 100 mm in the installation's process table.")},
        // Two steps of 4.17 mm: four fit in 10 mm at 3.34 Hz; the cell's
        // keypad takes whole hertz.
        {"crescent of a short segment", 3, 2, 2, 0.01, 0.1,
            tooShort
                + QStringLiteral(", or set the row's weave frequency to 4 Hz or more in the installation's "
                                 "process table."),
            3.14159265358979, 4},
        // 66.67 Hz would fit only just, and the keypad refuses it.
        {"crescent of a 0.5 mm segment", 3, 2, 2, 0.0005, 0.1,
            QStringLiteral("This segment is 0.5 mm long, and the crescent weave of process row 1 needs 16.67 mm at "
                           "least (4 weave steps of 4.16667 mm at 10 mm/s and 2 Hz): teach its end point 16.67 mm or "
                           "more from where the torch stands before it, or set the row's weave frequency to 67 Hz or "
                           "more in the installation's process table."),
            3.14159265358979, 67},
        // 0.1 mm would need 333.4 Hz, more than the row's cell takes.
        {"crescent of a segment no frequency fits", 3, 2, 2, 0.0001, 0.1,
            QStringLiteral("This segment is 0.1 mm long, and the crescent weave of process row 1 needs 16.67 mm at "
                           "least (4 weave steps of 4.16667 mm at 10 mm/s and 2 Hz): teach its end point 16.67 mm or "
                           "more from where the torch stands before it.")},
        {"segment ending where it starts", 4, 2, 2, 0, 0.1,
            QStringLiteral("This segment ends where the torch stands before it, so a weave has no seam to follow: "
                           "teach its end point elsewhere.")},
        // Straight up, the torch pointing up.
        {"segment along the torch", 3, 2, 2, 0, 0.15,
            QStringLiteral("This segment runs along the torch's axis, so a weave has no side to swing to: teach its "
                           "end point off that axis."),
            0},
        {"crescent that fits", 3, 2, 2, 0.03, 0.1, QString()},
    };
    for (const Case& c : cases) {
        WeaveCase fixture(c.weave, 0);
        fixture.row.craft_frequency = c.frequency;
        fixture.row.craft_amplitude = static_cast<uint8_t>(c.amplitude);
        fixture.setRows({fixture.row});
        // Start and end share the same rotation, so the torch's axis stays fixed along the
        // segment. With rx 0 and a purely vertical move, the seam lies on that axis.
        fixture.weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, c.rx, 0, 0};
        fixture.linear->endPose = std::vector<double>{c.endX, 0, c.endZ, c.rx, 0, 0};
        fixture.linear->endJoints = std::vector<double>(6, 0.0);
        // With joints and flag set, isDefined depends on the weave alone and must agree with
        // weaveProblem in each case.
        fixture.linear->nodeIsDefine = true;
        EXPECT_EQ(fixture.linear->weaveProblem().toStdString(), c.problem.toStdString()) << c.name;
        EXPECT_EQ(fixture.linear->isDefined(), c.problem.isEmpty()) << c.name;
        // Follows the advice in the message to prove that it works. At 4 Hz a step is 2.083 mm and
        // four take 8.33 of the 10 mm; at 67 Hz four steps take 0.4975 of the 0.5 mm.
        if (c.advised > 0) {
            fixture.row.craft_frequency = c.advised;
            fixture.setRows({fixture.row});
            EXPECT_EQ(fixture.linear->weaveProblem().toStdString(), "") << c.name << " at the advised frequency";
        }
    }
}

// A seam that would take more weave points than any real seam has (a
// mistyped point 100 km away) is refused before its path is computed: the
// segment is undefined and says why, and writes no move.
TEST(LinearWeave, AWeaveOfMorePointsThanAnySeamHasIsRefused)
{
    struct Case
    {
        const char* name;
        int weave;
        double length; // metres
        bool refused;
    };
    // With steps of about 4 to 5 mm, 100 km means 20 million steps or more, far over the limit of
    // 100000. The 10 m trapezoid has about 2000 steps and must pass, so a seam that is merely long
    // is not refused.
    for (const Case& c : {Case{"crescent, 100 km", 3, 100000.0, true}, Case{"trapezoid, 100 km", 4, 100000.0, true},
             Case{"trapezoid, 10 m", 4, 10.0, false}, Case{"crescent, 30 mm", 3, 0.03, false}}) {
        WeaveCase fixture(c.weave, 0);
        fixture.linear->endPose = std::vector<double>{c.length, 0, 0.1, 3.14159265358979, 0, 0};
        fixture.linear->endJoints = std::vector<double>(6, 0.0);
        fixture.linear->nodeIsDefine = true;
        const QString problem = fixture.linear->weaveProblem();
        // Looks only for the part of the message that names the limit, so the computed number of
        // points is not pinned down here.
        EXPECT_EQ(problem.contains(QStringLiteral("points, more than the 100000")), c.refused)
            << c.name << ": " << problem.toStdString();
        EXPECT_EQ(fixture.linear->isDefined(), !c.refused) << c.name;
        if (c.refused) {
            const Lines lines = SeamHost::scriptOf(*fixture.linear);
            // Counts lines that begin with "move", which covers both moveLine and moveCircle.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.rfind("move", 0) == 0; }),
                0)
                << c.name;
        }
    }
}

TEST(LinearWeave, StartsWhereThePreviousMotionEndedWhateverKindOfNodePrecedes)
{
    WeaveCase fixture(3, 0);
    // Weld start point, then: a circular segment, a host folder, a spot stand-in,
    // weld parameters, a bind folder; the linear segment goes last.
    fixture.weldStartTree->removeChild(fixture.treeOf(fixture.linear.get()));
    auto circular = fixture.addCircular();
    circular->endPose = std::vector<double>{0.02, 0, 0.1, 3.14159265358979, 0, 0};
    fixture.weldStartTree->addChild(fixture.host.programModel()->getProgramNodeFactory()->createFolderNode());
    fixture.weldStartTree->addChild(fixture.create(serviceTypeName<SpotWeldProjectProgramNodeService>()));
    fixture.weldStartTree->addChild(fixture.create(serviceTypeName<WeldParametersProgramNodeService>()));
    auto linear = fixture.addLinear();
    // The folder, the spot node and the weld parameters give no pose, so the search must step back
    // over them to the circular segment's end point.
    EXPECT_EQ(linear->getLastNodePose().first, (std::vector<double>{0.02, 0, 0.1, 3.14159265358979, 0, 0}));

    auto bind = fixture.addBindFolder(2);
    // The folder's last point is where the torch stands when the next segment begins, so its pose
    // counts and not that of bind[0] or of the linear segment before the folder.
    bind[1]->bindPointPose = std::vector<double>{0.03, 0, 0.1, 3.14159265358979, 0, 0};
    auto after = fixture.addLinear();
    EXPECT_EQ(after->getLastNodePose().first, (std::vector<double>{0.03, 0, 0.1, 3.14159265358979, 0, 0}));

    // The first segment starts at the weld start's point, also when it shares its title.
    after->identity().rename(circular->getTitle());
    // Makes sure that two nodes really share a title. A search that went by title could take one
    // for the other.
    EXPECT_EQ(circular->getTitle(), after->getTitle());
    fixture.weldStartTree->removeChild(fixture.treeOf(circular.get()));
    // With the circular segment gone, no motion is left before this segment, so the weld start's
    // point is its start. The later segment that now bears the circular one's title must not
    // change that.
    EXPECT_EQ(linear->getLastNodePose().first, std::vector<double>(fixture.weldStart->weldstart_pose));
}
