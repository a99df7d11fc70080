// Wherever the laser is switched on (the weld start's strike, the strike
// again after a pause, a bind pair's strike, a multi-layer pass's beads) its
// peak-power output already stands at the rise's first step, or at the peak
// without a rise: never at a power an earlier line left there (the peak of
// the seam a pause interrupted, a weld-parameters node's new peak). Judged on
// the simulated controller's outputs over the run.

#include <sstream>

#include "spot/spot/spot_program_node_contribution.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;
using nlohmann::json;

namespace {

// Where the laser is switched on besides the weld start's own strike.
enum class Program {
    // The fixture's seam alone.
    Seam,
    // Paused in the middle of the seam, then played on.
    PausedMidSeam,
    // A bind pair breaks the seam; a weld-parameters node between its two
    // points gives the strike again its values.
    BindPairAfterWeldParameters,
    // A multi-layer pass of two beads after the seam, a weld-parameters node
    // before it.
    PassAfterWeldParameters,
};

struct SwitchOnCase
{
    const char* name;
    int rampMs; // the row's rise
    Program program;
    // The peak-power output as the laser goes on, at each switch-on.
    std::vector<double> powerAtSwitchOn;
};

// The row: 4 at the peak; a weld-parameters node: 6 at the peak, with a
// rise of 0.5 s. Five steps of 0.1 s start at a fifth of the peak.
const SwitchOnCase kSwitchOnCases[] = {
    {"FirstStrike", 500, Program::Seam, {0.8}},
    {"FirstStrikeWithoutARise", 0, Program::Seam, {4.0}},
    {"StrikeAgainAfterAPause", 500, Program::PausedMidSeam, {0.8, 0.8}},
    {"StrikeAgainAfterAPauseWithoutARise", 0, Program::PausedMidSeam, {4.0, 4.0}},
    {"BindPairAfterAWeldParametersNode", 500, Program::BindPairAfterWeldParameters, {0.8, 1.2}},
    {"BeadsAfterAWeldParametersNode", 500, Program::PassAfterWeldParameters, {0.8, 1.2, 1.2}},
};

void PrintTo(const SwitchOnCase& c, std::ostream* os)
{
    *os << c.name;
}

class LaserSwitchOn : public WeldStartRun, public ::testing::WithParamInterface<SwitchOnCase>
{
protected:
    void build(const SwitchOnCase& c)
    {
        fixture->install()->weldTypeIndex = 1;
        auto row = laserRow(3, 4, 2, c.rampMs, 0);
        row.craft_speed = 10;
        fixture->setLaserRows({row});
        if (c.program == Program::BindPairAfterWeldParameters)
            addBindPairAroundWeldParameters();
        else if (c.program == Program::PassAfterWeldParameters)
            addPassAfterWeldParameters();
    }

    // Linear_0 (the fixture's), a bind folder lifting over a clamp with the
    // weld-parameters node between its points, Linear_1.
    void addBindPairAroundWeldParameters()
    {
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        pose[0] += 0.02; // where Linear_0 ends
        auto folder = fixture->factory()->createFolderNode();
        folder->setFolderName("Bind");
        const auto folderTree = fixture->weldStartTree->addChild(folder);
        for (int i = 0; i < 2; ++i) {
            if (i == 1) {
                ASSERT_TRUE(
                    parametersAt(fixture->add(folderTree, serviceTypeName<WeldParametersProgramNodeService>())));
            }
            const auto bind = WeldStartHost::contributionOf<BindProgramNodeContribution>(
                fixture->add(folderTree, serviceTypeName<BindProgramNodeService>()));
            ASSERT_TRUE(bind);
            pose[0] += 0.005;
            auto above = pose;
            above[2] += 0.01;
            bind->setPose(above, joints, offset);
        }
        pose[0] += 0.02;
        ASSERT_TRUE(appendLinear(pose));
    }

    void addPassAfterWeldParameters()
    {
        ASSERT_TRUE(addPass());
        std::shared_ptr<TreeNode> passTree;
        for (const auto& child : fixture->patternTree->getChildren())
            if (WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
                passTree = child;
        ASSERT_TRUE(passTree);
        ASSERT_TRUE(parametersAt(
            fixture->addBefore(fixture->patternTree, passTree, serviceTypeName<WeldParametersProgramNodeService>())));
    }

    static bool parametersAt(const std::shared_ptr<TreeNode>& tree)
    {
        const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(tree);
        if (!parameters)
            return false;
        parameters->setPeakPower(6);
        parameters->setSlowRiseTime(0.5);
        return true;
    }

    // The peak-power output at each switch-on of the laser by the run's own
    // lines, as the laser output goes on; and whether the run paused.
    struct SwitchOns
    {
        std::vector<double> power;
        bool paused = false;
    };
    SwitchOns switchOns()
    {
        SwitchOns seen;
        double power = 0;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            seen.paused = seen.paused || (kind == "run" && event.value("text", std::string()) == "pause");
            if (kind != "output" || event.value("end_of_run", false))
                continue;
            const std::string role = event.value("role", std::string());
            if (role == "peak power")
                power = event.value("value", -1.0);
            else if (role == "laser" && event.value("value", false))
                seen.power.push_back(power);
        }
        return seen;
    }
};

TEST_P(LaserSwitchOn, ThePowerStandsAtTheRisesFirstStepAsTheLaserGoesOn)
{
    const SwitchOnCase& c = GetParam();
    build(c);
    if (HasFatalFailure())
        return;
    const std::string script = fixture->runScript();
    const auto state = c.program == Program::PausedMidSeam ? runPausedInArcMove(script, ArcMove::First) : run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    const SwitchOns seen = switchOns();
    EXPECT_EQ(seen.paused, c.program == Program::PausedMidSeam);
    ASSERT_EQ(seen.power.size(), c.powerAtSwitchOn.size()) << script;
    for (std::size_t i = 0; i < seen.power.size(); ++i)
        EXPECT_NEAR(seen.power[i], c.powerAtSwitchOn[i], 1e-9) << "switch-on " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Programs, LaserSwitchOn, ::testing::ValuesIn(kSwitchOnCases),
    [](const auto& info) { return std::string(info.param.name); });

// A laser spot in the middle of a seam fires with its own values, and they
// stay the spot's: Linear_0, two weld-parameters nodes, a spot of its own
// values (peak 5, frequency 5, no rise or fall), Linear_1. The strike after
// the spot and Linear_1's end take the values in force before the spot,
// those of the last weld-parameters node (peak 5, frequency 1, rise and
// fall of 0.2 s), on the controller's outputs.
class LaserSpotInASeam : public WeldStartRun
{
protected:
    void build()
    {
        fixture->install()->weldTypeIndex = 1;
        fixture->setLaserRows({laserRow(3, 4, 2, 0, 0)});
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        pose[0] += 0.02; // where Linear_0 ends

        fixture->weldStart->addSpotPoint();
        const auto spotTree = fixture->weldStartTree->getChildren().back();
        const auto spot = WeldStartHost::contributionOf<SpotProgramNodeContribution>(spotTree);
        ASSERT_TRUE(spot);
        spot->chkSpotStandardParamClicked = false;
        spot->spotPeakPower = 5.0;
        spot->spotScanningFrequency = 5.0;
        spot->laserSpotTime = 0.5;
        pose[1] += 0.005;
        spot->setNodePose(pose, joints, offset);
        for (const double frequency : {4.0, 1.0}) {
            const auto parameters
                = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(fixture->addBefore(
                    fixture->weldStartTree, spotTree, serviceTypeName<WeldParametersProgramNodeService>()));
            ASSERT_TRUE(parameters);
            parameters->peakPowerNumber = frequency == 1.0 ? 5.0 : 3.0;
            parameters->scanningFrequencyNumber = frequency;
            parameters->slowRiseNumber = frequency == 1.0 ? 0.2 : 0.0;
            parameters->slowFallNumber = frequency == 1.0 ? 0.2 : 0.0;
        }

        pose[0] += 0.02;
        ASSERT_TRUE(appendLinear(pose));
    }

    // The laser's outputs from the spot's laser off on, as "role value"
    // with the time since that laser off, up to the end of the run.
    struct Output
    {
        std::string what;
        double t;
    };
    std::vector<Output> outputsAfterTheSpot()
    {
        std::vector<Output> seen;
        int laserOffs = 0;
        double spotOff = 0;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string role = event.value("role", std::string());
            if (event.value("kind", std::string()) != "output" || event.value("end_of_run", false)
                || (role != "laser" && role != "peak power" && role != "scanning frequency"))
                continue;
            const double t = event.value("t", 0.0);
            if (laserOffs == 2) {
                std::ostringstream what;
                what << role << " "
                     << (role == "laser" ? event["value"].dump() : std::to_string(event.value("value", -1.0)));
                seen.push_back({what.str(), t - spotOff});
            }
            if (role == "laser" && !event.value("value", true) && ++laserOffs == 2)
                spotOff = t;
        }
        return seen;
    }
};

TEST_F(LaserSpotInASeam, TheStrikeAfterTheSpotTakesTheValuesInForceBeforeIt)
{
    build();
    if (HasFatalFailure())
        return;
    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

    const auto seen = outputsAfterTheSpot();
    std::vector<std::string> what;
    for (const auto& output : seen)
        what.push_back(output.what);
    const std::vector<std::string> expected{"peak power 0.000000",
        "scanning frequency 0.000000", // the spot's laser off
        "peak power 2.500000", "laser true", "scanning frequency 1.000000", // the rise's first step
        "peak power 5.000000", // 0.1 s later: the peak
        "peak power 2.500000", "scanning frequency 0.500000", "peak power 0.000000", "scanning frequency 0.000000",
        "laser false"}; // the slow fall
    ASSERT_EQ(what, expected) << script;
    EXPECT_NEAR(seen[5].t - seen[3].t, 0.1, 1e-6) << "the rise's second step";
    EXPECT_NEAR(seen[10].t - seen[6].t, 0.2, 1e-6) << "the fall's two steps";
}

} // namespace
