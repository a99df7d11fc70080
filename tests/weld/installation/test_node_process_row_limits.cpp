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

TEST(StoredProcessRows, ValuesNoWelderFormTakesAreRefusedOnLoadNamingKeyRowAndValue)
{
    struct Case
    {
        bool laser;
        const char* label;
        const char* text;
        const char* refusal; // empty: the installation loads
    };
    const Case cases[] = {
        // A seam at 0 mm/s never ends; -5 would be read as 65531 mm/s.
        {false, "craft_speed", "0", "holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {false, "craft_speed", "-5", "holds the speed -5 mm/s"},
        {false, "craft_speed", "0.5", "holds the speed 0.5 mm/s"},
        {false, "craft_speed", "nan", "holds the speed \"nan\", which is not a number"},
        {false, "craft_speed", "1000", ""},
        // Texts that are not numbers would weld at 0.
        {false, "craft_current", "inf", "holds the welding current \"inf\", which is not a number"},
        {false, "craft_current", "abc", "holds the welding current \"abc\", which is not a number"},
        {false, "craft_current", "551", "holds the welding current 551 A, outside 0 to 550 A"},
        // The I/O form commands a fraction of an ampere as it is; weld_agent's
        // whole amperes are judged where a program sends it there.
        {false, "craft_current", "180.5", ""},
        {false, "craft_current", "550", ""},
        {false, "craft_voltage", "nan", "holds the welding voltage \"nan\", which is not a number"},
        {false, "craft_voltage", "56", "holds the welding voltage 56 V, outside -55 to 55 V"},
        // An installation switched between the forms, or between machines,
        // must still load: what only one form (or machine) refuses is
        // refused where a program sends it.
        {false, "craft_voltage", "-55", ""},
        {false, "craft_voltage", "53", ""},
        {false, "craft_weave", "5", "holds the weave shape 5, outside 0 to 4"},
        {false, "craft_off_voltage", "-inf", "holds the end voltage \"-inf\", which is not a number"},
        {false, "craft_off_current", "90.25", ""},
        {false, "craft_arc_extinguishing_time", "-1", "holds the arc-end time -1 s, below 0 s"},
        {true, "craft_speed", "0", "holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {true, "craft_power", "nan", "holds the laser power \"nan\", which is not a number"},
        {true, "craft_ramp_time", "70000", "holds the ramp time 70000 ms, outside 0 to 65535 ms"},
        {true, "craft_power", "500", ""},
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
            const std::string expected
                = "installation key '" + std::string(key) + "' (row 7, " + c.label + ") " + c.refusal;
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
        }
        EXPECT_EQ(host.model->get(key, std::vector<std::string>{}), rows) << "the stored rows are left as they are";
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
