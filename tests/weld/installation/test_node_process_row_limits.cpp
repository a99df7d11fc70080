// Process rows the welder cannot be given: a stored installation loads
// whatever its rows hold; the form that drives the welder judges each row
// where a node uses it, naming the row and the value.

#include <gtest/gtest.h>

#include "installation/process_rows/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "test_node_host.h"

using namespace node_test;
using weld_common_datatype::weld_node_management::CraftParam;

namespace {

std::string weldable(bool laser, int id)
{
    return laser ? ProcessParameterRows::formatLaser(weldable_rows::laserRow(id))
                 : ProcessParameterRows::formatArc(weldable_rows::arcRow(id));
}

// A row's text with one value written as `text`, as a hand-edited or
// damaged installation may hold it.
std::string replaced(std::string row, const std::string& label, const std::string& text)
{
    const std::string head = label + ":";
    const std::size_t at = row.find(head);
    EXPECT_NE(at, std::string::npos) << label;
    const std::size_t value = at + head.size();
    row.replace(value, row.find('/', value) - value, text);
    return row;
}

// The stored text of a weldable row of that kind with one value written as `text`.
std::string rowWith(bool laser, int id, const std::string& label, const std::string& text)
{
    return replaced(weldable(laser, id), label, text);
}

} // namespace

// A stored row loads whatever it holds (a row no node welds with never stops
// the installation from opening) and is judged where a node uses it: a value
// that is not a number or is not there at all, and what the cells of the
// table do not take, by the range of its cell: beyond, a whole-number field would
// wrap to its low bits (an amplitude of 99999999999 mm became 255 mm, a
// dwell time 59391 ms), a negative weave frequency weaves backwards, and
// the rest is what no keypad of the table lets in (a weave angle of 1e6, an
// arc-end time of 3000 s). A seam at 0 mm/s never ends. What lies at the
// edge of its cell welds.
TEST(StoredProcessRows, LoadWhateverTheyHoldAndAreJudgedWhereANodeUsesThem)
{
    struct Case
    {
        bool laser;
        bool weaves;
        const char* label;
        const char* text;
        const char* fault; // where a node moves, strikes and ends with the row; empty: it welds
    };
    const Case cases[] = {
        {false, false, "craft_speed", "nan", "holds the speed \"nan\", which is not a number"},
        {false, false, "craft_speed", "-5", "holds the speed -5 mm/s, outside 1 to 1000 mm/s"},
        {false, false, "craft_speed", "0", "holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {false, false, "craft_speed", "10.5", "holds the speed 10.5 mm/s, which is not a whole number"},
        {false, false, "craft_speed", "1000", ""},
        // Texts that are not numbers would weld at 0.
        {false, false, "craft_current", "inf", "holds the welding current \"inf\", which is not a number"},
        {false, false, "craft_current", "abc", "holds the welding current \"abc\", which is not a number"},
        // A value left empty would be read as 0, which nobody stored; one no
        // node uses is never judged.
        {false, false, "craft_current", "", "holds no welding current, so the welder would be given 0 A"},
        {false, false, "craft_off_current", "", "holds no end current, so the welder would be given 0 A"},
        {false, false, "craft_frequency", "", ""},
        {false, true, "craft_frequency", "", "holds no weave frequency, which would be read as 0 Hz"},
        {false, false, "plate_thickness", "", ""},
        {false, false, "craft_current", "551", "holds the welding current 551 A, outside 0 to 550 A"},
        {false, false, "craft_current", "180.5", ""},
        {false, false, "craft_voltage", "56", "holds the welding voltage 56 V, outside -55 to 55 V"},
        {false, false, "craft_weave", "5", "holds the weave shape 5, outside 0 to 4"},
        {false, false, "craft_weave", "2.5", "holds the weave shape 2.5, which is not a whole number"},
        // The weave's frequency and geometry count where the row weaves.
        {false, false, "craft_amplitude", "99999999999", ""},
        {false, true, "craft_amplitude", "99999999999",
            "holds the weave amplitude 99999999999 mm, outside 0 to 100 mm"},
        {false, true, "craft_amplitude", "-180", "holds the weave amplitude -180 mm, outside 0 to 100 mm"},
        {false, true, "craft_amplitude", "10.5", "holds the weave amplitude 10.5 mm, which is not a whole number"},
        {false, true, "craft_amplitude", "150", "holds the weave amplitude 150 mm, outside 0 to 100 mm"},
        {false, true, "craft_amplitude", "100", ""},
        {false, true, "craft_standing_time", "99999999999",
            "holds the dwell time 99999999999 ms, outside 0 to 2000 ms"},
        {false, true, "craft_standing_time", "2500", "holds the dwell time 2500 ms, outside 0 to 2000 ms"},
        {false, true, "craft_standing_time", "2000", ""},
        {false, true, "craft_hold_distance", "70000", "holds the hold distance 70000 mm, outside 0 to 100 mm"},
        {false, true, "craft_direction", "256", "holds the weave direction 256, outside 0 to 100"},
        // The range told is what the cell takes: 0 Hz cannot weave either. A
        // fraction an earlier table stored welds as before.
        {false, true, "craft_frequency", "-2", "holds the weave frequency -2 Hz, outside 1 to 100 Hz"},
        {false, true, "craft_frequency", "101", "holds the weave frequency 101 Hz, outside 1 to 100 Hz"},
        {false, true, "craft_frequency", "100", ""},
        {false, true, "craft_frequency", "0.5", ""},
        {false, false, "craft_frequency", "-2", ""},
        {false, true, "craft_angle", "150", "holds the weave angle 150, outside 0 to 100"},
        {false, true, "craft_angle", "-90", "holds the weave angle -90, outside 0 to 100"},
        {false, true, "craft_angle", "100", ""},
        {false, false, "plate_thickness", "300", ""},
        {false, false, "craft_off_voltage", "-inf", "holds the end voltage \"-inf\", which is not a number"},
        {false, false, "craft_off_current", "551", "holds the end current 551 A, outside 0 to 550 A"},
        {false, false, "craft_arc_extinguishing_time", "-1", "holds the arc-end time -1 s, outside 0 to 2000 s"},
        {false, false, "craft_arc_extinguishing_time", "3000", "holds the arc-end time 3000 s, outside 0 to 2000 s"},
        {false, false, "craft_arc_extinguishing_time", "2000", ""},
        {true, false, "craft_speed", "0", "holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {true, false, "craft_power", "nan", "holds the laser power \"nan\", which is not a number"},
        {true, false, "craft_las_frequency", "8", "holds the laser frequency 8, outside 0 to 5"},
        {true, false, "craft_las_frequency", "5", ""},
        {true, false, "craft_ramp_time", "6000", "holds the ramp time 6000 ms, outside 0 to 5000 ms"},
        {true, false, "craft_ramp_time", "5000", ""},
        {true, false, "craft_ramp_time", "70000", "holds the ramp time 70000 ms, outside 0 to 5000 ms"},
        {true, false, "craft_slow_descent_time", "0.5",
            "holds the slow-descent time 0.5 ms, which is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.laser ? "laser " : "arc ") + c.label + " = " + c.text);
        NodeHost host;
        host.node.reset();
        const char* key = c.laser ? "lasProcessParameters" : "processParameters";
        host.model->set("weldTypeIndex", c.laser ? 1 : 0);
        std::string row = rowWith(c.laser, 7, c.label, c.text);
        if (c.weaves)
            row = replaced(row, "craft_weave", "1");
        // A good row first: the refusal names the row that is not.
        const std::vector<std::string> rows{weldable(c.laser, 1), row};
        host.model->set(key, rows);
        ASSERT_EQ(host.refusalOnLoad(), "");
        EXPECT_EQ(host.model->get(key, std::vector<std::string>{}), rows) << "the stored rows are left as they are";
        EXPECT_EQ(host.node->processRowFault(1), "");
        EXPECT_EQ(host.node->processRowFault(7),
            *c.fault ? "process row 7 (" + std::string(c.label) + ") " + c.fault : std::string());
    }
}

// A row the cells take but the welder, as the installation drives it,
// cannot be given does not stop the installation from opening: it is
// refused where a node welds with it, by the machine that converts it.
TEST(StoredProcessRows, ARowNoNodeWeldsWithDoesNotStopTheInstallationFromOpening)
{
    struct Form
    {
        const char* name;
        int weldType;
        short communication;
        short machine;
    };
    const Form atsen{"I/O, Atsen 350", 0, 0, 0};
    const Form cpve{"I/O, OTC CPVE 500", 0, 0, 1};
    const Form otc{"I/O, OTC DM 350", 0, 0, 2};
    const Form device{"weld_agent", 0, 1, 0};
    const Form laser{"laser", 1, 0, 0};
    struct Case
    {
        Form form;
        const char* label;
        const char* text;
        bool refusedWhenWelded;
    };
    const Case cases[] = {
        {atsen, "craft_speed", "0", true},
        {cpve, "craft_speed", "0", true},
        {device, "craft_speed", "0", true},
        {laser, "craft_speed", "0", true},
        // 45 V is 9 on the Atsen's and 8.7 on the CPVE's analog output, 11.7
        // on the DM 350's; weld_agent takes up to 50 V.
        {atsen, "craft_voltage", "45", false},
        {cpve, "craft_voltage", "45", false},
        {otc, "craft_voltage", "45", true},
        {device, "craft_voltage", "45", false},
        {device, "craft_voltage", "53", true},
        // 500 A is 9.1 on the Atsen's output, 10.7 on the CPVE's.
        {atsen, "craft_current", "500", false},
        {cpve, "craft_current", "500", true},
        {otc, "craft_current", "500", true},
        {device, "craft_current", "180.5", true},
        {atsen, "craft_current", "180.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form.name) + ": " + c.label + " = " + c.text);
        NodeHost host;
        host.node.reset();
        const bool isLaser = c.form.weldType == 1;
        host.model->set("weldTypeIndex", c.form.weldType);
        host.model->set("communicationTypeIndex", int(c.form.communication));
        host.model->set("weldingMachineType", int(c.form.machine));
        host.model->set(isLaser ? "lasProcessParameters" : "processParameters",
            std::vector<std::string>{weldable(isLaser, 1), rowWith(isLaser, 2, c.label, c.text)});
        host.model->set("processParameterId", std::vector<int>{1, 2});
        ASSERT_EQ(host.refusalOnLoad(), "");
        EXPECT_EQ(host.node->processRowFault(1), "");
        const std::string fault = host.node->processRowFault(2);
        if (c.refusedWhenWelded)
            EXPECT_EQ(fault.rfind("process row 2 (" + std::string(c.label) + ") holds", 0), 0u) << fault;
        else
            EXPECT_EQ(fault, "");
    }
}

// The form that drives the welder now judges a row when a node names it:
// what the controller's I/O takes may be more than weld_agent takes.
TEST(StoredProcessRows, TheFormDrivingTheWelderJudgesTheRowANodeNames)
{
    struct Case
    {
        int weldType;
        short communication;
        const char* label;
        const char* text;
        const char* fault; // empty: the row can be welded with
    };
    const Case cases[] = {
        // Through the I/O the machine's command for it must lie on the
        // analog output's 0 to 10 (0 to 50 V for the installation's machine).
        {0, 0, "craft_voltage", "50", ""},
        {0, 0, "craft_voltage", "53",
            "process row 7 (craft_voltage) holds the welding voltage 53 V, which needs 10.6 on the analog output for "
            "machine \"Atsen 350\", "
            "outside its 0 to 10"},
        {0, 0, "craft_voltage", "-5",
            "process row 7 (craft_voltage) holds the welding voltage -5 V, below 0 V, which the analog output cannot "
            "give"},
        {0, 0, "craft_current", "180.5", ""},
        {0, 1, "craft_current", "180.5",
            "process row 7 (craft_current) holds the welding current 180.5 A: currents are set in whole amperes"},
        {0, 1, "craft_voltage", "53",
            "process row 7 (craft_voltage) holds the welding voltage 53 V, outside 0 to 50 V, the range weld_agent "
            "takes"},
        {0, 1, "craft_voltage", "-5", "process row 7 (craft_voltage) holds the welding voltage -5 V"},
        {0, 2, "craft_voltage", "50", ""},
        {0, 2, "craft_off_voltage", "50.5", "process row 7 (craft_off_voltage) holds the end voltage 50.5 V"},
        {0, 1, "craft_current", "550", ""},
        {0, 0, "craft_speed", "0", "process row 7 (craft_speed) holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {0, 1, "craft_current", "nan", "process row 7 (craft_current) holds the welding current \"nan\""},
        {1, 1, "craft_speed", "0", "process row 7 (craft_speed) holds the speed 0 mm/s"},
        {1, 0, "craft_las_frequency", "inf", "process row 7 (craft_las_frequency) holds the laser frequency \"inf\""},
        // The laser's outputs are given its power and frequency as they are:
        // 0 to 10 and 0 to 5, as their cells take them; a stored 12 loads,
        // and is refused where it is sent.
        {1, 0, "craft_power", "10", ""},
        {1, 0, "craft_power", "12", "process row 7 (craft_power) holds the laser power 12, outside 0 to 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.weldType) + "/" + std::to_string(c.communication) + " " + c.label + " = " + c.text);
        NodeHost host;
        WeldInstallationNode& node = *host.node;
        const bool laser = c.weldType == 1;
        node.weldTypeIndex = c.weldType;
        node.communicationTypeIndex = c.communication;
        // Set after loading, as a program of the lead's or a hand edit may.
        if (laser)
            node.lasProcessParameters = std::vector<std::string>{rowWith(true, 7, c.label, c.text)};
        else
            node.processParameters = std::vector<std::string>{rowWith(false, 7, c.label, c.text)};
        const std::string fault = node.processRowFault(7);
        if (!*c.fault) {
            EXPECT_EQ(fault, "");
            EXPECT_NO_THROW(node.requireWeldableRow(7, "Weldstart_0"));
            continue;
        }
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
        try {
            node.requireWeldableRow(7, "Weldstart_0");
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Weldstart_0: " + fault);
        }
        EXPECT_EQ(node.processRowFault(8), "") << "a row the installation does not hold is no fault of this kind";
    }
}
