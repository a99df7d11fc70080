// The spot-welding example program of the repository: a weld program root
// with its safe point and a spot-weld project of three spot points and a
// transition point, all taught. The committed file must load and write the
// same script as the program built here through the nodes' own commands.
// Run with WELD_WRITE_EXAMPLES=1 to write the file anew after a change.
// The welding installation reaches for the controller ports: one at a time.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <gtest/gtest.h>

#include "spot/spot_example_program.h"
#include "spot/spot_test_host.h"

using namespace spot_test;
using Spot = SpotProgramNodeContribution;

namespace {

QString examplePath()
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QDir::cleanPath(
        QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/spot_welding_program.json")));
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
    buildSpotExample(built);
    const std::string expected = built.host.generateScript();
    if (qEnvironmentVariableIntValue("WELD_WRITE_EXAMPLES") == 1)
        built.host.saveProgram(examplePath().toStdString());

    SpotHost loaded(true);
    ASSERT_NO_THROW(loaded.host.loadProgram(examplePath().toStdString())) << examplePath().toStdString();
    const std::string script = loaded.host.generateScript();
    EXPECT_EQ(script, expected);

    // Three spots, and the resume hook's strike after a pause with its
    // re-strike (arc off, then on again) while the arc does not come.
    EXPECT_EQ(count(script, "setStandardDigitalOutput(arc_port,true)"), 3u + 2u);
    EXPECT_EQ(count(script, "setStandardDigitalOutput(arc_port,false)"), 3u + 1u);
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
