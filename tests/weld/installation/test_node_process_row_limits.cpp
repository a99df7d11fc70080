// Process rows the welder cannot be given: a stored installation holding
// one that no welder form could weld with is refused when it is loaded,
// naming the key, the row and the value; the form that drives the welder
// judges the rest, row by row, for the nodes that name them.

#include <gtest/gtest.h>

#include "installation/process_parameter_rows.h"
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

// The stored text of a weldable row of that kind with one value written as
// `text`, as a hand-edited or damaged installation may hold it.
std::string rowWith(bool laser, int id, const std::string& label, const std::string& text)
{
    std::string row = weldable(laser, id);
    const std::string head = label + ":";
    const std::size_t at = row.find(head);
    EXPECT_NE(at, std::string::npos) << label;
    const std::size_t value = at + head.size();
    row.replace(value, row.find('/', value) - value, text);
    return row;
}

} // namespace

// A stored row is read as it is stored: each value within what its cell of
// the table takes. A whole-number field would otherwise wrap to its low
// bits (an amplitude of 99999999999 mm became 255 mm, a dwell time
// 59391 ms) or drop a fraction, and a value no cell takes reach a script.
TEST(StoredProcessRows, ValuesNoCellTakesAreRefusedOnLoadNamingKeyRowAndValue)
{
    struct Case
    {
        bool laser;
        const char* label;
        const char* text;
        const char* refusal; // empty: the installation loads
    };
    const Case cases[] = {
        // -5 would be read as 65531 mm/s, 0.5 as 0 mm/s.
        {false, "craft_speed", "-5", "holds the speed -5 mm/s, outside 0 to 1000 mm/s"},
        {false, "craft_speed", "0.5", "holds the speed 0.5 mm/s, which is not a whole number"},
        {false, "craft_speed", "nan", "holds the speed \"nan\", which is not a number"},
        {false, "craft_speed", "1000", ""},
        // The cell takes 0: a row no node welds with is judged where one does.
        {false, "craft_speed", "0", ""},
        // Texts that are not numbers would weld at 0.
        {false, "craft_current", "inf", "holds the welding current \"inf\", which is not a number"},
        {false, "craft_current", "abc", "holds the welding current \"abc\", which is not a number"},
        {false, "craft_current", "551", "holds the welding current 551 A, outside 0 to 550 A"},
        {false, "craft_current", "180.5", ""},
        {false, "craft_voltage", "56", "holds the welding voltage 56 V, outside -55 to 55 V"},
        // What only one welder form (or machine) refuses is refused where a
        // program sends it.
        {false, "craft_voltage", "-55", ""},
        {false, "craft_voltage", "53", ""},
        {false, "craft_weave", "5", "holds the weave shape 5, outside 0 to 4"},
        {false, "craft_weave", "2.5", "holds the weave shape 2.5, which is not a whole number"},
        {false, "craft_frequency", "101", "holds the weave frequency 101 Hz, outside 0 to 100 Hz"},
        {false, "craft_frequency", "0", ""},
        {false, "craft_frequency", "2.5", ""},
        {false, "craft_amplitude", "99999999999", "holds the weave amplitude 99999999999 mm, outside 0 to 100 mm"},
        {false, "craft_amplitude", "-180", "holds the weave amplitude -180 mm, outside 0 to 100 mm"},
        {false, "craft_amplitude", "10.5", "holds the weave amplitude 10.5 mm, which is not a whole number"},
        {false, "craft_amplitude", "100", ""},
        {false, "craft_standing_time", "99999999999", "holds the dwell time 99999999999 ms, outside 0 to 2000 ms"},
        {false, "craft_standing_time", "2000", ""},
        {false, "craft_hold_distance", "101", "holds the hold distance 101 mm, outside 0 to 100 mm"},
        {false, "craft_angle", "-1", "holds the weave angle -1, outside 0 to 100"},
        {false, "craft_angle", "12.25", ""},
        {false, "craft_direction", "256", "holds the weave direction 256, outside 0 to 100"},
        {false, "plate_thickness", "300", "holds the plate thickness 300 mm, outside 0 to 100 mm"},
        {false, "craft_off_voltage", "-inf", "holds the end voltage \"-inf\", which is not a number"},
        {false, "craft_off_voltage", "-1", "holds the end voltage -1 V, outside 0 to 55 V"},
        {false, "craft_off_current", "90.25", ""},
        {false, "craft_off_current", "551", "holds the end current 551 A, outside 0 to 550 A"},
        {false, "craft_arc_extinguishing_time", "-1", "holds the arc-end time -1 s, outside 0 to 2000 s"},
        {false, "craft_arc_extinguishing_time", "2001", "holds the arc-end time 2001 s, outside 0 to 2000 s"},
        {true, "craft_speed", "0", ""},
        {true, "craft_power", "nan", "holds the laser power \"nan\", which is not a number"},
        {true, "craft_power", "500", "holds the laser power 500, outside 0 to 10"},
        {true, "craft_las_frequency", "6", "holds the laser frequency 6, outside 0 to 5"},
        {true, "craft_ramp_time", "70000", "holds the ramp time 70000 ms, outside 0 to 5000 ms"},
        {true, "craft_slow_descent_time", "-1", "holds the slow-descent time -1 ms, outside 0 to 5000 ms"},
        {true, "craft_slow_descent_time", "5000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.laser ? "laser " : "arc ") + c.label + " = " + c.text);
        NodeHost host;
        host.node.reset();
        const char* key = c.laser ? "lasProcessParameters" : "processParameters";
        // A good row first: the refusal names the row that is not.
        const std::vector<std::string> rows{weldable(c.laser, 1), rowWith(c.laser, 7, c.label, c.text)};
        host.model->set(key, rows);
        if (!*c.refusal) {
            EXPECT_NO_THROW(host.makeNode("/nonexistent/weld.so"));
            continue;
        }
        try {
            host.makeNode("/nonexistent/weld.so");
            ADD_FAILURE() << "loaded";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                "installation key '" + std::string(key) + "' (row 7, " + c.label + ") " + c.refusal);
        }
        EXPECT_EQ(host.model->get(key, std::vector<std::string>{}), rows) << "the stored rows are left as they are";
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
        // The laser's outputs are given its power and frequency as they are,
        // 0 to 10; a stored 12 loads, and is refused where it is sent.
        {1, 0, "craft_power", "10", ""},
        {1, 0, "craft_power", "12",
            "process row 7 (craft_power) holds the laser power 12, which needs 12 on the analog output for laser "
            "\"Bwt 1000\", outside its 0 to 10"},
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
