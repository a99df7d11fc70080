// The seam-welding example of the repository (an installation and a
// program a user can open in the pendant): a weld program root with its
// safe point, a weld pattern with its approach, a weld start, two linear
// seams with a crescent weave, a bind pair in its folder, a circular seam
// and the exit, the welder reached through weld_agent. Every point is taught
// where the simulated robot can stand. The committed files must load, be
// fully defined and write the script of the program built here through the
// nodes' own commands; `pendant run` plays them on the simulated controller
// through the real weld_agent.
// Run with WELD_WRITE_EXAMPLES=1 to write the files anew after a change.
// The controller and weld_agent ports are fixed: one at a time.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <velk_scope/tree_node.h>

#include "controller_sim_testing/child_process.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/initial/initial_program_node_contribution.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "spot/spot_test_host.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace spot_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

QString examplePath(const char* name)
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QDir::cleanPath(QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/") + name));
}

std::string installationFile()
{
    return examplePath("seam_welding_installation.json").toStdString();
}
std::string programFile()
{
    return examplePath("seam_welding_program.json").toStdString();
}

const std::vector<double> kNoOffset(6, 0.0);

void collectUndefined(const std::shared_ptr<TreeNode>& node, std::vector<std::string>& titles)
{
    for (const auto& child : node->getChildren()) {
        const auto contribution = child->getProgramNode()->getProgramNodeContribution();
        if (contribution && !contribution->isDefined())
            titles.push_back(contribution->getTitle());
        collectUndefined(child, titles);
    }
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class SeamExample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }
    void TearDown() override { sim.stop(); }

    struct Taught
    {
        std::vector<double> pose;
        std::vector<double> joints;
    };
    // A point taught the way a user does: the robot stands there, the node takes its pose.
    Taught teach(const std::vector<double>& joints)
    {
        sim.admin().setJointPositions(joints);
        return {sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>(), joints};
    }

    void buildExample(SpotHost& built);

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }

    ControllerSimProcess sim{simOptions()};
};

void SeamExample::buildExample(SpotHost& built)
{
    // The installation: arc welding, the welder reached through weld_agent,
    // one process row with a crescent weave that the weld start uses.
    auto install = built.installation();
    ASSERT_NE(install, nullptr);
    weld_common_datatype::weld_node_management::CraftParam row;
    row.id = 1;
    row.craft_speed = 20;
    row.craft_current = 180;
    row.craft_voltage = 24;
    row.craft_off_current = 90;
    row.craft_off_voltage = 18;
    row.craft_arc_extinguishing_time = 0.5;
    row.craft_weave = 3;
    row.craft_frequency = 2;
    row.craft_amplitude = 2;
    install->weldTypeIndex = 0;
    install->communicationTypeIndex = short(1);
    install->weldingMachineType = short(0);
    install->processParameters = std::vector<std::string>{ProcessParameterRows::formatArc(row)};

    const auto rootTree = built.addRoot();
    auto root = SpotHost::of<WeldProgramNodeContribution>(rootTree);
    root->weldArcDetetion = true;
    const Taught safe = teach({-0.1, -0.5, 1.3, 0.1, 1.5, 0});
    SpotHost::of<InitialProgramNodeContribution>(rootTree->getChildren().at(0))
        ->setPose(safe.pose, safe.joints, kNoOffset);

    root->buildWeldProcess();
    const auto pattern = rootTree->getChildren().at(1);
    ASSERT_EQ(SpotHost::titles(pattern), (std::vector<std::string>{"Approach_0", "Weldstart_0", "Exit_0"}));
    const Taught approach = teach({0, -0.4, 1.25, 0.1, 1.5, 0});
    SpotHost::of<ApproachProgramNodeContribution>(pattern->getChildren().at(0))
        ->setPose(approach.pose, approach.joints, kNoOffset);
    const auto startTree = pattern->getChildren().at(1);
    auto start = SpotHost::of<WeldStartProgramNodeContribution>(startTree);
    start->chk_whethere_to_arc = true;
    start->parameterID = 1;
    const Taught seamStart = teach({0, -0.3, 1.2, 0.1, 1.5, 0});
    start->setPose(seamStart.pose, seamStart.joints, kNoOffset);

    // Two linear seams, the bind pair lifting over a clamp, a circular seam.
    start->addLinear();
    ASSERT_EQ(startTree->getChildren().size(), 1u);
    auto first = SpotHost::of<LinearProgramNodeContribution>(startTree->getChildren().at(0));
    ASSERT_NE(first, nullptr);
    const Taught firstEnd = teach({0.15, -0.3, 1.2, 0.1, 1.5, 0});
    first->setPose(firstEnd.pose, firstEnd.joints, kNoOffset);
    first->addNewLinear();
    auto second = SpotHost::of<LinearProgramNodeContribution>(startTree->getChildren().at(1));
    const Taught secondEnd = teach({0.3, -0.3, 1.2, 0.1, 1.5, 0});
    second->setPose(secondEnd.pose, secondEnd.joints, kNoOffset);
    second->addNewBind();
    const auto folder = startTree->getChildren().at(2);
    ASSERT_EQ(folder->getChildren().size(), 2u);
    const Taught lift = teach({0.35, -0.4, 1.2, 0.1, 1.5, 0});
    const Taught down = teach({0.4, -0.3, 1.2, 0.1, 1.5, 0});
    SpotHost::of<BindProgramNodeContribution>(folder->getChildren().at(0))->setPose(lift.pose, lift.joints, kNoOffset);
    SpotHost::of<BindProgramNodeContribution>(folder->getChildren().at(1))->setPose(down.pose, down.joints, kNoOffset);
    start->addCircular();
    auto circular = SpotHost::of<CircularProgramNodeContribution>(startTree->getChildren().back());
    ASSERT_NE(circular, nullptr);
    const Taught via = teach({0.5, -0.25, 1.15, 0.1, 1.5, 0});
    const Taught end = teach({0.6, -0.3, 1.2, 0.1, 1.5, 0});
    circular->setPose(weld_common_datatype::welder_move::VIA_POINT, via.pose, via.joints, kNoOffset);
    circular->setPose(weld_common_datatype::welder_move::END_POINT, end.pose, end.joints, kNoOffset);

    const Taught exit = teach({0.6, -0.45, 1.25, 0.1, 1.5, 0});
    SpotHost::of<ExitProgramNodeContribution>(pattern->getChildren().at(2))->setPose(exit.pose, exit.joints, kNoOffset);
}

} // namespace

TEST_F(SeamExample, FilesLoadFullyDefinedAndWriteTheProgramBuiltByTheNodes)
{
    std::string expected;
    {
        SpotHost built(true);
        buildExample(built);
        if (HasFatalFailure())
            return;
        expected = built.host.generateScript();
        if (qEnvironmentVariableIntValue("WELD_WRITE_EXAMPLES") == 1) {
            built.host.saveInstallation(installationFile());
            built.host.saveProgram(programFile());
        }
    }

    SpotHost loaded(true);
    ASSERT_NO_THROW(loaded.host.loadInstallation(installationFile())) << installationFile();
    ASSERT_NO_THROW(loaded.host.loadProgram(programFile())) << programFile();
    std::vector<std::string> undefined;
    collectUndefined(loaded.top(), undefined);
    EXPECT_TRUE(undefined.empty()) << undefined.front();
    EXPECT_NE(short(loaded.installation()->communicationTypeIndex), 0);

    const std::string script = loaded.host.generateScript();
    EXPECT_EQ(script, expected);
    EXPECT_EQ(count(script, "moveCircle(Circular_0_via_p, Circular_0_end_p"), 1u) << script;
}

// `pendant run` as a user starts it: the installation starts weld_agent, the
// script reaches it through the controller's device proxy.
TEST_F(SeamExample, RunsThroughWeldAgentWithOneArcPerSeamGroupAndNothingLeftOn)
{
    ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string picture = folder.filePath(QStringLiteral("tool_path.png")).toStdString();
    // Its own data folder: the machine limits file in it is not another run's.
    ChildProcess pendant({"pendant",
        {"run", "--installation", installationFile(), "--program", programFile(), "--path-picture", picture},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_DATA_HOME", folder.path().toStdString()}}, ""});
    std::string why;
    ASSERT_TRUE(pendant.start(&why)) << why;
    for (int i = 0; i < 1200 && pendant.running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string output = pendant.output();
    ASSERT_FALSE(pendant.running()) << output;
    ASSERT_EQ(pendant.exitStatus(), 0) << output;

    // What the welder saw (the controller's own clean-up at the end of the
    // run left out: the program must switch off by itself) and the arc
    // detection threads, in order.
    std::vector<std::string> events;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const bool welder = line.find("welder: ") != std::string::npos;
        const bool thread = line.find("thread: ") != std::string::npos;
        if (!welder && !thread)
            continue;
        for (const char* text : {"arc on", "arc off", "arc established", "gas on", "gas off", "started", "killed"}) {
            if (line.find(text) != std::string::npos)
                events.push_back(text);
        }
    }
    const auto find = [&](const std::string& event, std::size_t from) {
        return std::size_t(
            std::find(events.begin() + std::ptrdiff_t(std::min(from, events.size())), events.end(), event)
            - events.begin());
    };
    // One arc per seam group: established once for the two linear seams and
    // once for the circular seam, ...
    ASSERT_EQ(std::count(events.begin(), events.end(), "arc established"), 2) << output;
    const std::size_t firstArc = find("arc established", 0);
    const std::size_t firstEnd = find("killed", firstArc);
    const std::size_t secondArc = find("arc established", firstEnd);
    ASSERT_LT(secondArc, events.size()) << output;
    // ... never switched off while a group welds, ...
    EXPECT_EQ(find("arc off", firstArc), find("arc off", firstEnd)) << output;
    // ... and the bind pair moves with the arc off between the groups.
    EXPECT_LT(find("arc off", firstEnd), secondArc) << output;
    // Arc and gas are off at the end.
    std::string lastArc;
    std::string lastGas;
    for (const auto& event : events) {
        if (event == "arc on" || event == "arc off")
            lastArc = event;
        if (event == "gas on" || event == "gas off")
            lastGas = event;
    }
    EXPECT_EQ(lastArc, "arc off") << output;
    EXPECT_EQ(lastGas, "gas off") << output;

    // The picture shows the seams in the arc's orange and the travel moves.
    QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull()) << output;
    int arcPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (std::abs(colour.red() - 230) < 20 && std::abs(colour.green() - 90) < 20
                && std::abs(colour.blue() - 20) < 20)
                ++arcPixels;
        }
    }
    EXPECT_GT(arcPixels, 200);
}
