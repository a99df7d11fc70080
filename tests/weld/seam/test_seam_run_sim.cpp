// A seam program run by the simulated controller's script runtime, the
// welder driven through the controller's I/O and through weld_agent: a weld start, two linear
// seams with a crescent weave, a bind pair and a circular seam. The welder
// sees one arc per seam group, the bind break, and nothing on at the end.

#include <QThread>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "controller_sim_testing/child_process.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "seam_host.h"
#include "support/sim_run_end.h"
#include "support/wait_support.h"

using namespace seam_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

bool mentions(const nlohmann::json& event, const char* text)
{
    return event.value("text", std::string()).find(text) != std::string::npos;
}

class SeamRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        // The installation logs into the controller as it is made.
        fixture = std::make_unique<SeamHost>();
    }

    void TearDown() override
    {
        fixture.reset();
        if (agent)
            agent->kill();
        sim.stop();
    }

    // weld_agent, logged in once it has registered the welder's signals.
    void startAgent()
    {
        std::string why;
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(ChildProcess::waitForPort(30303, std::chrono::seconds(10)));
        ASSERT_TRUE(test_support::waitUntil(
            [&] { return sim.admin().modbus()["signals"].size() == 14; }, std::chrono::seconds(60)))
            << agent->output();
    }

    void runSeamProgram(short communication, const std::vector<std::string>& expectedArcs);

    struct Taught
    {
        std::vector<double> pose;
        std::vector<double> joints;
    };

    Taught reachable(const std::vector<double>& joints)
    {
        sim.admin().setJointPositions(joints);
        return {sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>(), joints};
    }

    nlohmann::json runToEnd(const std::string& script)
    {
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        return test_support::runStateAtItsEnd(sim.admin());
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

} // namespace

void SeamRun::runSeamProgram(short communication, const std::vector<std::string>& expectedArcs)
{
    SeamHost& f = *fixture;
    CraftParam row = plainRow();
    row.craft_speed = 20;
    row.craft_weave = 3;
    row.craft_frequency = 2;
    row.craft_amplitude = 2;
    f.setRows({row});
    f.apply(Welding{0, communication});
    f.install()->weldingMachineType = 0; // a machine whose arc the device form watches

    const Taught start = reachable({0, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught first = reachable({0.15, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught second = reachable({0.3, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught lift = reachable({0.35, -0.4, 1.2, 0.1, 1.5, 0});
    const Taught down = reachable({0.4, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught via = reachable({0.5, -0.25, 1.15, 0.1, 1.5, 0});
    const Taught end = reachable({0.6, -0.3, 1.2, 0.1, 1.5, 0});
    f.weldStart->setPose(start.pose, start.joints, std::vector<double>(6, 0.0));

    auto linear = f.addLinear();
    linear->setPose(first.pose, first.joints, std::vector<double>(6, 0.0));
    linear->addNewLinear();
    auto next = SeamHost::contributionAt<LinearProgramNodeContribution>(f.weldStartTree->getChildren().at(1));
    next->setPose(second.pose, second.joints, std::vector<double>(6, 0.0));
    next->addNewBind();
    const auto folder = f.weldStartTree->getChildren().at(2);
    SeamHost::contributionAt<BindProgramNodeContribution>(folder->getChildren().at(0))
        ->setPose(lift.pose, lift.joints, std::vector<double>(6, 0.0));
    SeamHost::contributionAt<BindProgramNodeContribution>(folder->getChildren().at(1))
        ->setPose(down.pose, down.joints, std::vector<double>(6, 0.0));
    auto circular = f.addCircular();
    circular->setPose(weld_common_datatype::welder_move::VIA_POINT, via.pose, via.joints, std::vector<double>(6, 0.0));
    circular->setPose(weld_common_datatype::welder_move::END_POINT, end.pose, end.joints, std::vector<double>(6, 0.0));
    ASSERT_TRUE(linear->isDefined()) << linear->weaveProblem().toStdString();
    ASSERT_TRUE(next->isDefined()) << next->weaveProblem().toStdString();
    sim.admin().setJointPositions(start.joints);

    const std::string script = f.host.generateScript();
    const auto run = runToEnd(script);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;

    // The arcs the welder saw, the detection threads and the gas, in order.
    std::vector<std::string> arcs;
    bool arcOn = false;
    bool gasOn = false;
    std::string timeline;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        timeline += event.value("text", std::string()) + "\n";
        if (mentions(event, "end of run"))
            continue;
        for (const char* text : {"arc established", "arc gone", "started", "killed"}) {
            if (mentions(event, text))
                arcs.push_back(text);
        }
        if (mentions(event, "arc on"))
            arcOn = true;
        if (mentions(event, "arc off"))
            arcOn = false;
        if (mentions(event, "gas on"))
            gasOn = true;
        if (mentions(event, "gas off"))
            gasOn = false;
    }
    EXPECT_EQ(arcs, expectedArcs) << timeline;
    EXPECT_FALSE(arcOn) << timeline;
    EXPECT_FALSE(gasOn) << timeline;
}

TEST_F(SeamRun, OneArcPerSeamGroupThroughTheControllersIo)
{
    runSeamProgram(
        0, {"started", "arc established", "arc gone", "killed", "started", "arc established", "arc gone", "killed"});
}

TEST_F(SeamRun, OneArcPerSeamGroupThroughWeldAgent)
{
    startAgent();
    // The device form stops the thread first, then switches the arc off.
    runSeamProgram(1, {"started", "arc established", "killed", "started", "arc established", "killed"});
}

// A bind point alone in its folder (its pair deleted) only ends the arc: the
// welder sees one arc, ended there, and the segment after the folder moves
// with the arc off; nothing strikes again in place.
TEST_F(SeamRun, ABindPointAloneInItsFolderOnlyEndsTheArc)
{
    SeamHost& f = *fixture;
    CraftParam row = plainRow();
    row.craft_speed = 20;
    f.setRows({row});
    f.apply(Welding{0, 0});
    const Taught start = reachable({0, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught first = reachable({0.15, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught lift = reachable({0.2, -0.4, 1.2, 0.1, 1.5, 0});
    const Taught second = reachable({0.3, -0.3, 1.2, 0.1, 1.5, 0});
    f.weldStart->setPose(start.pose, start.joints, std::vector<double>(6, 0.0));
    auto linear = f.addLinear();
    linear->setPose(first.pose, first.joints, std::vector<double>(6, 0.0));
    linear->addNewBind();
    const auto folder = f.weldStartTree->getChildren().at(1);
    folder->removeChild(folder->getChildren().at(1));
    ASSERT_EQ(folder->getChildren().size(), 1u);
    SeamHost::contributionAt<BindProgramNodeContribution>(folder->getChildren().at(0))
        ->setPose(lift.pose, lift.joints, std::vector<double>(6, 0.0));
    auto after = f.addLinear();
    after->setPose(second.pose, second.joints, std::vector<double>(6, 0.0));
    sim.admin().setJointPositions(start.joints);

    const std::string script = f.host.generateScript();
    const auto run = runToEnd(script);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;
    int strikes = 0;
    bool arcOn = false;
    std::vector<bool> moveArcs;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "output" && mentions(event, "arc on")) {
            ++strikes;
            arcOn = true;
        } else if (kind == "output" && mentions(event, "arc off")) {
            arcOn = false;
        } else if (kind == "move") {
            moveArcs.push_back(event.value("arc", false));
        }
    }
    EXPECT_EQ(strikes, 1) << script;
    EXPECT_FALSE(arcOn);
    ASSERT_GE(moveArcs.size(), 3u);
    // The first segment and the move to the bind point weld, as at every
    // folder's first point; the segment after it does not.
    EXPECT_EQ(std::vector<bool>(moveArcs.end() - 3, moveArcs.end()), (std::vector<bool>{true, true, false}));
}
