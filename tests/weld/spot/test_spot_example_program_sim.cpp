// The spot-welding example program of the repository: a weld program root
// with its safe point and a spot-weld project of three spot points and a
// transition point, all taught. The committed file must load and write the
// same script as the program built here through the nodes' own commands.
// Run with WELD_WRITE_EXAMPLES=1 to write the file anew after a change.
// The welding installation reaches for the controller ports: one at a time.

#include "spot/spot_test_host.h"

#include "positioning/initial/initial_program_node_contribution.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace spot_test;
using Spot = SpotProgramNodeContribution;

namespace {

QString examplePath()
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QDir::cleanPath(QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/spot_welding_program.json")));
}

void buildExample(SpotHost& host)
{
    const auto root = host.addRoot();
    auto rootNode = SpotHost::of<WeldProgramNodeContribution>(root);
    rootNode->weldImitateRun = false;
    SpotHost::of<InitialProgramNodeContribution>(root->getChildren().at(0))
        ->setPose({0.3, -0.3, 0.5, 3.14159, 0, 0}, {0, -1.2, 1.6, -1.9, -1.57, 0}, std::vector<double>(6, 0.0));

    rootNode->buildSpotWeldProject();
    const auto project = root->getChildren().back();
    auto first = SpotHost::of<Spot>(project->getChildren().at(0));
    first->setNodePose({0.45, -0.2, 0.2, 3.14159, 0, 0}, {0.1, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
    first->addSpotProgramNode();
    auto second = SpotHost::of<Spot>(project->getChildren().at(1));
    second->setNodePose({0.5, -0.2, 0.2, 3.14159, 0, 0}, {0.15, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
    // Over the clamp between the second and the third spot.
    second->addTransitionProgramNode();
    auto transition = SpotHost::of<TransitionProgramNodeContribution>(project->getChildren().at(2));
    transition->setNodePose({0.55, -0.2, 0.3, 3.14159, 0, 0}, {0.2, -1.1, 1.4, -1.9, -1.57, 0},
                            std::vector<double>(6, 0.0));
    transition->setRadioButtonBlendType(tesk::velk_scope::WaypointNode::WAYPOINT_BLEND);
    transition->addSpotNode();
    auto third = SpotHost::of<Spot>(project->getChildren().at(3));
    third->setNodePose({0.6, -0.2, 0.2, 3.14159, 0, 0}, {0.25, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
}

std::size_t count(const std::string& script, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = script.find(part); at != std::string::npos; at = script.find(part, at + 1))
        ++found;
    return found;
}

} // namespace

TEST(SpotExampleProgram, LoadsAndWritesThreeSpotsOfTheProgramBuiltByTheNodes)
{
    SpotHost built(true);
    buildExample(built);
    const std::string expected = built.host.generateScript();
    if (qEnvironmentVariableIntValue("WELD_WRITE_EXAMPLES") == 1)
        built.host.saveProgram(examplePath().toStdString());

    SpotHost loaded(true);
    ASSERT_NO_THROW(loaded.host.loadProgram(examplePath().toStdString())) << examplePath().toStdString();
    const std::string script = loaded.host.generateScript();
    EXPECT_EQ(script, expected);

    EXPECT_EQ(count(script, "setStandardDigitalOutput(arc_port,true)"), 3u);
    EXPECT_EQ(count(script, "setStandardDigitalOutput(arc_port,false)"), 3u);
    EXPECT_EQ(count(script, "moveLine(SpotPoint_"), 3u);
    // Each spot is fired where the robot stopped: the move into it does not blend.
    for (const char* spot : {"moveLine(SpotPoint_0_p,1.2, 0.25, 0, 0)", "moveLine(SpotPoint_1_p,1.2, 0.25, 0, 0)",
                             "moveLine(SpotPoint_2_p,1.2, 0.25, 0, 0)"})
        EXPECT_EQ(count(script, spot), 1u) << spot;
    // Nothing of the arc is left on after the last spot.
    const auto lastOn = script.rfind("setStandardDigitalOutput(arc_port,true)");
    const auto lastOff = script.rfind("setStandardDigitalOutput(arc_port,false)");
    EXPECT_LT(lastOn, lastOff);
}
