// The installation's script lines: arc and laser preambles and the weave
// parameter line of a process row.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installation/installation_script.h"

using weld_common_datatype::weld_node_management::CraftParam;

// Pins, character for character, the script text InstallationScript builds for arc welding, laser
// welding and weaving. The preamble tests compare lists of lines, so order counts as much as
// wording. The weave tests fill a CraftParam from a table row, pass it with the template and a
// kind to weaveLine, and compare the one line that comes back. Rows whose numbers cannot be
// written as finite values must give an empty line and a reason instead.
TEST(ArcPreamble, IoModeDeclaresThePortsThenTheArcStartValues)
{
    const std::vector<std::string> expected = {
        "--接线端口显示",
        "local arc_port = 0",
        "local given_current_port = 0",
        "local given_voltage_port = 1",
        "local gas_port = 1",
        "local wire_port = 2",
        "local snag_port = 3",
        "local feed_current_port = 0",
        "local feed_voltage_port = 1",
        "local add_line = 0",
        "local add_arc = 1",
        "local arc_detection_port = 0",
        "--起弧参数初始值 ：",
        "local on_arc_repeat_times=3",
        "local on_arc_prepare_time=1",
    };
    // The empty braces give a default ArcPorts, so the port numbers expected above are that
    // struct's own defaults; the 3 comes back as on_arc_repeat_times.
    EXPECT_EQ(InstallationScript::arcPreamble({}, true, 3), expected);
}

TEST(ArcPreamble, DeviceModeWritesOnlyTheArcStartValues)
{
    const std::vector<std::string> expected = {
        "--起弧参数初始值 ：",
        "local on_arc_repeat_times=0",
        "local on_arc_prepare_time=1",
    };
    // With the flag false the port block goes, heading included, and a repeat count of 0 is
    // written as it is.
    EXPECT_EQ(InstallationScript::arcPreamble({}, false, 0), expected);
}

TEST(ArcPreamble, PortsAreWrittenAsStoredEvenNegative)
{
    InstallationScript::ArcPorts ports;
    ports.arc = 12;
    ports.arcDetection = -1;
    const auto lines = InstallationScript::arcPreamble(ports, true, 3);
    // Index 0 is the heading, so the eleven ports sit at 1 to 11; at() throws on a shorter list,
    // which fails the test instead of reading past its end.
    EXPECT_EQ(lines.at(1), "local arc_port = 12");
    EXPECT_EQ(lines.at(11), "local arc_detection_port = -1");
}

TEST(LaserPreamble, DeclaresTheThreeLaserPorts)
{
    const std::vector<std::string> expected = {
        "--接线端口显示",
        "local laser_arc_start_output_io = 0",
        "local peak_power_io = 0",
        "local scanning_frequency_io = 1",
    };
    EXPECT_EQ(InstallationScript::laserPreamble({}), expected);
}

TEST(WeaveLine, NumbersAndTheirFormat)
{
    // The expected step is speed / (1200 * frequency) and the amplitude is divided by 1000: 10 /
    // 1200 gives 0.00833333, 1 / 12000 gives 8.33333e-05 and 255 gives 0.255. The step keeps six
    // significant digits, so a change of formatting fails here as well.
    const struct
    {
        const char* what;
        int speed;
        double frequency;
        int amplitude;
        int hold;
        int standing;
        double angle;
        int direction;
        const char* kind;
        const char* line;
    } cases[] = {
        {"speed 10, frequency 1, amplitude 10", 10, 1, 10, 0, 0, 0, 0, "SINE",
            R"(local weave_SINE_param = "{\"type\":\"SINE\",\"step\":0.00833333,\"amplitude\":[0.01,0.01],\"hold_distance\":[0,0],\"hold_time\":[0,0],\"angle\":0,\"direction\":0}")"},
        {"hold distance and standing time unscaled", 10, 1, 10, 5, 200, 15.5, 1, "SPIRAL",
            R"(local weave_SPIRAL_param = "{\"type\":\"SPIRAL\",\"step\":0.00833333,\"amplitude\":[0.01,0.01],\"hold_distance\":[5,5],\"hold_time\":[200,200],\"angle\":15.5,\"direction\":1}")"},
        {"speed 0", 0, 2, 0, 0, 0, 0, 0, "SINE",
            R"(local weave_SINE_param = "{\"type\":\"SINE\",\"step\":0,\"amplitude\":[0,0],\"hold_distance\":[0,0],\"hold_time\":[0,0],\"angle\":0,\"direction\":0}")"},
        {"small step in exponent form", 1, 10, 255, 100, 2000, 0, 0, "SINE",
            R"(local weave_SINE_param = "{\"type\":\"SINE\",\"step\":8.33333e-05,\"amplitude\":[0.255,0.255],\"hold_distance\":[100,100],\"hold_time\":[2000,2000],\"angle\":0,\"direction\":0}")"},
    };
    for (const auto& c : cases) {
        CraftParam row;
        row.craft_speed = c.speed;
        row.craft_frequency = c.frequency;
        row.craft_amplitude = c.amplitude;
        row.craft_hold_distance = c.hold;
        row.craft_standing_time = c.standing;
        row.craft_angle = c.angle;
        row.craft_direction = c.direction;
        EXPECT_EQ(InstallationScript::weaveLine(InstallationScript::weaveTemplate(), row, c.kind), c.line) << c.what;
    }
}

TEST(WeaveLine, RefusesRowsThatWouldPutInfOrNanIntoTheScript)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An infinite frequency would give a finite step of 0, and the angle does not enter the step,
    // so checking the step alone is not enough. In the last row 65535 / (1200 * 1e-310) is about
    // 5.5e311, beyond the largest double, though both inputs are finite.
    const struct
    {
        const char* what;
        int speed;
        double frequency;
        double angle;
    } cases[] = {
        {"frequency 0", 10, 0, 0},
        {"frequency 0 and speed 0", 0, 0, 0},
        {"frequency infinite", 10, inf, 0},
        {"frequency not a number", 10, nan, 0},
        {"angle not a number", 10, 1, nan},
        {"tiny frequency overflows the step", 65535, 1e-310, 0},
    };
    for (const auto& c : cases) {
        CraftParam row;
        row.id = 3;
        row.craft_speed = c.speed;
        row.craft_frequency = c.frequency;
        row.craft_angle = c.angle;
        QString problem;
        EXPECT_EQ(InstallationScript::weaveLine(InstallationScript::weaveTemplate(), row, "SINE", &problem), "")
            << c.what;
        EXPECT_FALSE(problem.isEmpty()) << c.what;
    }
}
