// Programs built from the screen's own pieces, run on the simulated
// controller: whatever a weld start holds, the arc burns only while its
// segments weld. Each shape of the tree gives the arc state at every move
// and the number of strikes; the arc is off at the end of every run.

#include <QThread>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "controller_sim_testing/child_process.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "positioning/transition/transition_program_node_service.h"
#include "seam_host.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_service.h"
#include "support/sim_run_end.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

using namespace seam_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

bool mentions(const nlohmann::json& event, const char* text)
{
    return event.value("text", std::string()).find(text) != std::string::npos;
}

// What a run showed: "+" or "-" for the arc at each move, the arcs the
// welder established with the current set-point of each, the device calls,
// the arc output at the end.
struct Seen
{
    std::string movesWithArc;
    int strikes = 0;
    std::vector<double> strikeCurrents;
    std::string deviceCalls;
    bool arcOnAtEnd = false;
    double longestStraightMoveWithArc = 0;
    std::string timeline;
};

class SeamArcPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        fixture = std::make_unique<SeamHost>();
        fixture->real<SpotProgramNodeService>();
        fixture->real<TransitionProgramNodeService>();
        fixture->real<WeldParametersProgramNodeService>();
        fixture->install()->weldingMachineType = 0;
        fixture->weldStart->setPose(taught(0).pose, taught(0).joints, std::vector<double>(6, 0.0));
    }

    void TearDown() override
    {
        fixture.reset();
        if (agent)
            agent->kill();
        sim.stop();
    }

    struct Taught
    {
        std::vector<double> pose;
        std::vector<double> joints;
    };

    // Reachable points a few centimetres apart along the work piece.
    Taught taught(int step)
    {
        const std::vector<double> joints{0.05 * step, -0.3, 1.2, 0.1, 1.5, 0};
        sim.admin().setJointPositions(joints);
        return {sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>(), joints};
    }

    // The weld start's children from a shape: L a linear segment, l one
    // whose suppress switch is on, C a circular arc, O a full circle, B a
    // bind folder with two points, S a spot point, T a transition point, P
    // a weld-parameters node welding at 120 A and ending at 60 A.
    void build(const std::string& shape)
    {
        SeamHost& f = *fixture;
        const std::vector<double> noOffset(6, 0.0);
        int step = 1;
        short number = 0;
        for (char kind : shape) {
            const Taught point = taught(step++);
            switch (kind) {
            case 'L':
            case 'l': {
                auto linear = f.addLinear();
                linear->identity().setNumber(number++);
                linear->setPose(point.pose, point.joints, noOffset);
                linear->isSuppress = kind == 'l';
                break;
            }
            case 'C':
            case 'O': {
                auto circular = f.addCircular();
                circular->identity().setNumber(number++);
                const Taught end = taught(step++);
                Taught via = point;
                via.joints[1] += 0.05;
                sim.admin().setJointPositions(via.joints);
                via.pose = sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>();
                circular->setPose(weld_common_datatype::welder_move::VIA_POINT, via.pose, via.joints, noOffset);
                circular->setPose(weld_common_datatype::welder_move::END_POINT, end.pose, end.joints, noOffset);
                circular->fullCircleType = kind == 'O';
                break;
            }
            case 'B': {
                auto points = f.addBindFolder(2);
                const Taught down = taught(step++);
                points[0]->setPose(point.pose, point.joints, noOffset);
                points[1]->setPose(down.pose, down.joints, noOffset);
                break;
            }
            case 'S': {
                auto spot = f.append<SpotProgramNodeService, SpotProgramNodeContribution>(f.weldStartTree);
                spot->nodePose = point.pose;
                spot->nodeJoints = point.joints;
                spot->spotTime = 0.5;
                spot->spotCurrent = 150.0;
                spot->spotVoltage = 20.0;
                break;
            }
            case 'T': {
                auto transition
                    = f.append<TransitionProgramNodeService, TransitionProgramNodeContribution>(f.weldStartTree);
                transition->nodePose = point.pose;
                transition->nodeJoints = point.joints;
                break;
            }
            case 'P': {
                auto parameters = f.append<WeldParametersProgramNodeService, WeldParametersProgramNodeContribution>(
                    f.weldStartTree);
                parameters->onCurrentPara = 120.0;
                parameters->onVoltagePara = 19.0;
                parameters->onRepeatTimesPara = 2;
                parameters->onPrepareTimePara = 1.0;
                parameters->offCurrentPara = 60.0;
                parameters->offVoltagePara = 16.0;
                --step;
                break;
            }
            default:
                FAIL() << "no such piece: " << kind;
            }
        }
        sim.admin().setJointPositions(taught(0).joints);
    }

    Seen run()
    {
        const std::string script = fixture->host.generateScript();
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        const nlohmann::json state = test_support::runStateAtItsEnd(sim.admin());
        EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

        Seen seen;
        double current = 0;
        bool arcOn = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            seen.timeline += event.value("text", std::string()) + "\n";
            // The runtime's own switching off at the end is not the program's.
            if (event.value("end_of_run", false))
                break;
            if (kind == "move") {
                const bool withArc = event.value("arc", false);
                seen.movesWithArc += withArc ? "+" : "-";
                const auto path = event.value("path", nlohmann::json::array());
                if (withArc && event.value("type", std::string()) == "moveLine" && path.size() >= 2) {
                    const auto& a = path.front();
                    const auto& b = path.back();
                    const double length = std::hypot(a[0].get<double>() - b[0].get<double>(),
                        a[1].get<double>() - b[1].get<double>(), a[2].get<double>() - b[2].get<double>());
                    seen.longestStraightMoveWithArc = std::max(seen.longestStraightMoveWithArc, length);
                }
            } else if (kind == "output" && event.value("role", std::string()) == "current set-point") {
                current = event.value("value", 0.0);
            } else if (kind == "welder" && mentions(event, "arc established")) {
                ++seen.strikes;
                seen.strikeCurrents.push_back(current);
            } else if (kind == "output" && mentions(event, "arc on")) {
                arcOn = true;
            } else if (kind == "output" && mentions(event, "arc off")) {
                arcOn = false;
            } else if (kind == "device") {
                seen.deviceCalls += event.value("text", std::string()) + "\n";
            }
        }
        seen.arcOnAtEnd = arcOn;
        return seen;
    }

    void startAgent()
    {
        std::string why;
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(ChildProcess::waitForPort(30303, std::chrono::seconds(10)));
        for (int i = 0; i < 100 && sim.admin().modbus()["signals"].size() < 14; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(sim.admin().modbus()["signals"].size(), 14u) << agent->output();
    }

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }

    ControllerSimProcess sim{simOptions()};
    std::unique_ptr<SeamHost> fixture;
    std::unique_ptr<ChildProcess> agent;
};

struct ShapeCase
{
    const char* name;
    const char* shape;
    const char* movesWithArc; // the weld start's move first
    int strikes; // arcs established; a spot's own counts as one
};

class SeamArcPlanShapes : public SeamArcPlan, public ::testing::WithParamInterface<ShapeCase>
{ };

} // namespace

TEST_P(SeamArcPlanShapes, TheArcBurnsOnlyWhileSegmentsWeld)
{
    const ShapeCase& c = GetParam();
    build(c.shape);
    const Seen seen = run();
    EXPECT_EQ(seen.movesWithArc, c.movesWithArc) << seen.timeline;
    EXPECT_EQ(seen.strikes, c.strikes) << seen.timeline;
    EXPECT_FALSE(seen.arcOnAtEnd) << seen.timeline;
}

INSTANTIATE_TEST_SUITE_P(Shapes, SeamArcPlanShapes,
    ::testing::Values(ShapeCase{"SegmentBindSegment", "LBL", "-++-+", 2},
        ShapeCase{"BindPairAfterTheLastSegment", "LB", "-++-", 1},
        ShapeCase{"EverySegmentAfterTheBindSuppressed", "LBll", "-++-", 1},
        ShapeCase{"EverySegmentSuppressed", "ll", "-", 0}, ShapeCase{"NoSegmentAtAll", "", "-", 0},
        ShapeCase{"BindFolderBeforeTheFirstSegment", "BL", "---+", 1}, ShapeCase{"SpotInsideTheSeam", "LSL", "-+-+", 3},
        ShapeCase{"SpotAfterTheLastSegment", "LS", "-+-", 2}, ShapeCase{"TransitionInsideTheSeam", "LTL", "-+-+", 2},
        ShapeCase{"CircularArcThenSpot", "CS", "-+-", 2}, ShapeCase{"WeldParametersBeforeTheBind", "LPBL", "-++-+", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The restart after the bind uses the weld-parameters node's 120 A, not the
// weld start's 180 A, in both welder forms; the end of that weld its end
// values.
TEST_F(SeamArcPlan, RestartAfterTheBindWeldsWithTheValuesInForce)
{
    build("LPBL");
    const auto install = fixture->install();
    const Seen io = run();
    ASSERT_EQ(io.strikeCurrents.size(), 2u) << io.timeline;
    EXPECT_NEAR(io.strikeCurrents[0], install->getActualCurrentToAnalogCurrent(180), 1e-4);
    EXPECT_NEAR(io.strikeCurrents[1], install->getActualCurrentToAnalogCurrent(120), 1e-4) << io.timeline;

    startAgent();
    fixture->install()->communicationTypeIndex = 1;
    const Seen device = run();
    const auto lastStrike = device.deviceCalls.rfind("setWeldingStatus(1)");
    const auto restartCurrent = device.deviceCalls.rfind("setCurrent(", lastStrike);
    ASSERT_NE(restartCurrent, std::string::npos) << device.deviceCalls;
    EXPECT_EQ(device.deviceCalls.compare(restartCurrent, 15, "setCurrent(120)"), 0) << device.deviceCalls;
    EXPECT_EQ(device.movesWithArc, "-++-+") << device.timeline;
    // The end after it takes the node's end values too, as the I/O form's
    // variables do.
    const auto end = device.deviceCalls.find("setCurrent(60)", lastStrike);
    EXPECT_NE(end, std::string::npos) << device.deviceCalls;
    EXPECT_NE(device.deviceCalls.find("setWeldingStatus(2)", end), std::string::npos) << device.deviceCalls;
}

// Through weld_agent too the robot reaches a spot inside the seam with the
// seam's arc ended, and the seam's arc is struck again after it.
TEST_F(SeamArcPlan, SpotInsideTheSeamThroughWeldAgent)
{
    startAgent();
    fixture->install()->communicationTypeIndex = 1;
    build("LSL");
    const Seen seen = run();
    EXPECT_EQ(seen.movesWithArc, "-+-+") << seen.timeline;
    EXPECT_EQ(seen.strikes, 3) << seen.timeline;
    const auto spot = seen.deviceCalls.find("setCurrent(150)");
    ASSERT_NE(spot, std::string::npos) << seen.deviceCalls;
    EXPECT_NE(seen.deviceCalls.find("setCurrent(180)", spot), std::string::npos)
        << "the seam's values again after the spot\n"
        << seen.deviceCalls;
    EXPECT_EQ(seen.deviceCalls.rfind("setWeldingStatus(2)"), seen.deviceCalls.rfind("setWeldingStatus("))
        << "the program switches the arc off last\n"
        << seen.deviceCalls;
}

// A sine weave of frequency 0 cannot be given to the controller: the linear
// segments are not defined (the run is refused, naming them) and the weld
// start strikes nothing for them.
TEST_F(SeamArcPlan, SineWeaveOfFrequencyZeroStrikesNothingAndIsUndefined)
{
    CraftParam row = plainRow();
    row.craft_weave = 1;
    row.craft_frequency = 0;
    row.craft_amplitude = 2;
    fixture->setRows({row});
    build("LL");
    for (const auto& child : fixture->weldStartTree->getChildren()) {
        const auto linear = SeamHost::contributionAt<LinearProgramNodeContribution>(child);
        ASSERT_TRUE(linear);
        EXPECT_FALSE(linear->isDefined());
        EXPECT_TRUE(linear->weaveProblem().contains("frequency")) << linear->weaveProblem().toStdString();
    }
    EXPECT_FALSE(fixture->weldStart->writesArcStart());
    const Seen seen = run();
    EXPECT_EQ(seen.strikes, 0) << seen.timeline;

    row.craft_frequency = 2;
    fixture->setRows({row});
    EXPECT_TRUE(SeamHost::contributionAt<LinearProgramNodeContribution>(fixture->weldStartTree->getChildren().at(0))
                    ->isDefined());
}

// A crescent after a full circle starts where the circle brought the torch
// back to, not at the circle's end point: no straight weld across the part.
TEST_F(SeamArcPlan, CrescentAfterAFullCircleStartsWhereTheTorchIs)
{
    CraftParam row = plainRow();
    row.craft_weave = 3;
    row.craft_speed = 12;
    row.craft_frequency = 10;
    row.craft_amplitude = 2;
    fixture->setRows({row});
    build("OL");
    const auto children = fixture->weldStartTree->getChildren();
    const auto linear = SeamHost::contributionAt<LinearProgramNodeContribution>(children.at(1));
    EXPECT_EQ(linear->getLastNodePose().first, std::vector<double>(fixture->weldStart->weldstart_pose));
    SeamHost::contributionAt<CircularProgramNodeContribution>(children.at(0))->fullCircleType = false;
    EXPECT_EQ(linear->getLastNodePose().first,
        std::vector<double>(SeamHost::contributionAt<CircularProgramNodeContribution>(children.at(0))->endPose));
    SeamHost::contributionAt<CircularProgramNodeContribution>(children.at(0))->fullCircleType = true;

    const Seen seen = run();
    EXPECT_LT(seen.longestStraightMoveWithArc, 0.005) << seen.timeline;
    EXPECT_FALSE(seen.arcOnAtEnd);
}
