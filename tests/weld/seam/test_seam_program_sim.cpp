// A whole weld program as the host writes it: a weld start, two linear
// seams with a crescent weave, a circular seam, a bind pair and a last
// segment. Each seam group strikes one arc and ends it, the detection
// thread runs exactly while an arc burns, and the gas is off at the end.

#include <sstream>

#include <gtest/gtest.h>

#include "seam_host.h"

using namespace seam_test;

namespace {

// The welder events of the program's own lines, in order (the stop and
// pause hooks are function bodies and indented).
std::vector<std::string> events(const std::string& script, const std::map<std::string, std::string>& names)
{
    std::vector<std::string> found;
    std::istringstream text(script);
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == ' ')
            continue;
        for (const auto& [pattern, event] : names) {
            if (line.find(pattern) != std::string::npos)
                found.push_back(event);
        }
    }
    return found;
}

struct ProgramCase
{
    const char* name;
    short communication;
    std::map<std::string, std::string> names;
    std::vector<std::string> expected;
};

class SeamProgram : public ::testing::TestWithParam<ProgramCase>
{ };

} // namespace

TEST_P(SeamProgram, OneArcPerSeamGroupAndTheThreadOnlyWhileItBurns)
{
    SeamHost fixture;
    fixture.apply(Welding{0, GetParam().communication});
    fixture.install()->weldingMachineType = 0;
    CraftParam row = plainRow();
    row.craft_weave = 3;
    row.craft_speed = 12;
    row.craft_frequency = 10;
    row.craft_amplitude = 2;
    fixture.setRows({row});
    fixture.weldStart->weldstart_pose = std::vector<double>{0, 0, 0.1, 3.14159265358979, 0, 0};
    auto first = fixture.addLinear();
    first->endPose = std::vector<double>{0.05, 0, 0.1, 3.14159265358979, 0, 0};
    first->addNewLinear();
    auto second = SeamHost::contributionAt<LinearProgramNodeContribution>(fixture.weldStartTree->getChildren().at(1));
    second->endPose = std::vector<double>{0.1, 0, 0.1, 3.14159265358979, 0, 0};
    second->addNewBind();
    auto circular = fixture.addCircular();
    circular->viaPose = std::vector<double>{0.15, 0.02, 0.1, 3.14159265358979, 0, 0};
    circular->endPose = std::vector<double>{0.2, 0, 0.1, 3.14159265358979, 0, 0};

    const auto lines = events(fixture.host.generateScript(), GetParam().names);
    EXPECT_EQ(lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, SeamProgram,
    ::testing::Values(
        ProgramCase{"Io", 0,
            {{"setStandardDigitalOutput(arc_port,true)", "arc on"},
                {"setStandardDigitalOutput(arc_port,false)", "arc off"}, {"run(detection_arcing_thread)", "thread run"},
                {"kill(detection_arcing_thread)", "thread kill"}},
            {"arc on", "thread run", "arc off", "thread kill", "arc on", "thread run", "arc off", "thread kill"}},
        // The device form stops the thread before it ends the arc.
        ProgramCase{"Device", 1,
            {{"weld_rpc_service.setWeldingStatus(1)", "arc on"}, {"weld_rpc_service.setWeldingStatus(2)", "arc off"},
                {"run(detection_arcing_thread)", "thread run"}, {"kill(detection_arcing_thread)", "thread kill"}},
            {"arc on", "thread run", "thread kill", "arc off", "arc on", "thread run", "thread kill", "arc off"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeamProgram, DryRunWritesNoWelderCommandAtAll)
{
    SeamHost fixture;
    fixture.apply(Welding{0, 0, true});
    auto first = fixture.addLinear();
    first->addNewBind();
    fixture.addCircular();
    const auto lines = events(fixture.host.generateScript(),
        {{"Output(arc_port", "arc"}, {"Output(gas_port", "gas"}, {"detection_arcing_thread", "thread"},
            {"Output(given_current_port", "current"}});
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}
