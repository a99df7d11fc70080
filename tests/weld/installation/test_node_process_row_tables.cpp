// The stored tables of process rows as a whole: a row whose labels are not
// its kind's (its values read by their places), an empty value (read as 0,
// a seam welded at 0 A) and a list of row ids that does not name the rows
// (ids offered without a row) are refused when the installation is loaded,
// naming key and row.

#include <gtest/gtest.h>

#include "installation/process_rows/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "test_node_host.h"

using namespace node_test;
using weldable_rows::edited;

namespace {

std::string arc(int id)
{
    return ProcessParameterRows::formatArc(weldable_rows::arcRow(id));
}

std::string laser(int id)
{
    return ProcessParameterRows::formatLaser(weldable_rows::laserRow(id));
}

} // namespace

TEST(StoredProcessRowTables, AreRefusedOnLoadUnlessWholeAndNamedByTheirIds)
{
    const std::string current = "craft_current:180.000000/";
    struct Case
    {
        const char* what;
        int weldType;
        std::vector<std::string> arcRows;
        std::vector<std::string> laserRows;
        std::vector<int> ids;
        const char* refusal; // empty: the installation loads
    };
    const Case cases[] = {
        {"empty current", 0, {arc(1), edited(arc(7), current, "craft_current:/")}, {}, {1, 7},
            "installation key 'processParameters' (row 7, craft_current) holds no value"},
        {"empty last value", 0,
            {edited(arc(7), "craft_arc_extinguishing_time:0.500000/", "craft_arc_extinguishing_time:")}, {}, {7},
            "installation key 'processParameters' (row 7, craft_arc_extinguishing_time) holds no value"},
        {"empty laser power", 1, {}, {edited(laser(4), "craft_power:2.500000/", "craft_power:/")}, {4},
            "installation key 'lasProcessParameters' (row 4, craft_power) holds no value"},
        // A text that ends early would weld with its missing values at 0.
        {"row ending early", 0, {"ID:1.000000/plate_thickness:0.000000/craft_speed:20.000000/"}, {}, {1},
            "installation key 'processParameters' (row 1) lacks the label 'craft_current'"},
        // Earlier keypads let an id be typed twice: such rows load, and a
        // node that names the id is refused.
        {"two rows, one id", 0, {arc(1), edited(arc(1), current, "craft_current:150.000000/")}, {}, {1, 1}, ""},
        {"one laser id twice", 1, {}, {laser(2), laser(2)}, {2, 2}, ""},
        {"ids beyond the rows", 0, {arc(1)}, {}, {1, 2, 3},
            "installation key 'processParameterId' lists row 2, which 'processParameters' does not hold"},
        {"an id twice", 0, {arc(1)}, {}, {1, 1}, "installation key 'processParameterId' lists row 1 twice"},
        {"a row not listed", 0, {arc(1), arc(7)}, {}, {1},
            "installation key 'processParameterId' does not list row 7 of 'processParameters'"},
        {"laser ids of an arc table", 1, {arc(1)}, {laser(2)}, {1, 5},
            "installation key 'processParameterId' lists row 1, which 'lasProcessParameters' does not hold"},
        // The one list holds the ids of both tables; an installation saved
        // before holds those of the table the screen saved last.
        {"ids of the laser table under arc welding", 0, {arc(1), arc(7)}, {laser(3)}, {3}, ""},
        {"ids of both tables", 1, {arc(1), arc(7)}, {laser(3)}, {1, 7, 3}, ""},
        {"ids of both tables, one missing", 0, {arc(1), arc(7)}, {laser(3)}, {1, 3},
            "installation key 'processParameterId' does not list row 7 of 'processParameters'"},
        {"ids in another order", 0, {arc(1), arc(7)}, {}, {7, 1}, ""},
        {"no rows", 0, {}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeHost host;
        host.node.reset();
        host.model->set("weldTypeIndex", c.weldType);
        host.model->set("processParameters", c.arcRows);
        host.model->set("lasProcessParameters", c.laserRows);
        host.model->set("processParameterId", c.ids);
        const std::string refusal = host.refusalOnLoad();
        if (!*c.refusal)
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << refusal;
    }
}

// An installation made by hand may store rows without the list of their
// ids: it is read as before, each row by its own id.
TEST(StoredProcessRowTables, RowsWithoutAStoredIdListLoad)
{
    NodeHost host;
    host.node.reset();
    host.model->set("processParameters", std::vector<std::string>{arc(1), arc(7)});
    ASSERT_EQ(host.refusalOnLoad(), "");
    EXPECT_EQ(host.node->getCraftParam().size(), 2u);
}

// Each value is read by its label: a row whose pieces stand in another order
// welds with the values it names, and one whose labels are missing, unknown
// or repeated is refused rather than read by position.
TEST(StoredProcessRowTables, ValuesAreReadByTheirLabels)
{
    const std::string current = "craft_current:180.000000/";
    const std::string offCurrent = "craft_off_current:90.000000/";
    struct Case
    {
        const char* what;
        bool laser;
        std::string row;
        const char* refusal; // empty: the installation loads
    };
    const Case cases[] = {
        // The welding and the end current stand in each other's places.
        {"labels in another order", false,
            edited(edited(edited(arc(7), current, "#"), offCurrent, current), "#", offCurrent), ""},
        {"five values without labels", false, "1/2/3/4/5/",
            "installation key 'processParameters' (row text 2) holds the value \"1\" without a label"},
        {"a value without its label", false, edited(arc(7), current, "180.000000/"),
            "installation key 'processParameters' (row 7) holds the value \"180.000000\" without a label"},
        {"a label missing", false, edited(arc(7), current, ""),
            "installation key 'processParameters' (row 7) lacks the label 'craft_current'"},
        {"an unknown label", false, edited(arc(7), current, "craft_curent:180.000000/"),
            "installation key 'processParameters' (row 7) holds the unknown label 'craft_curent'"},
        {"a label twice", false, edited(arc(7), current, current + current),
            "installation key 'processParameters' (row 7) holds the label 'craft_current' twice"},
        {"an arc label in a laser row", true, laser(4) + current,
            "installation key 'lasProcessParameters' (row 4) holds the unknown label 'craft_current'"},
        {"no id", true, edited(laser(4), "ID:4.000000/", ""),
            "installation key 'lasProcessParameters' (row text 2) lacks the label 'ID'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeHost host;
        host.node.reset();
        host.model->set("weldTypeIndex", c.laser ? 1 : 0);
        host.model->set(c.laser ? "lasProcessParameters" : "processParameters",
            std::vector<std::string>{c.laser ? laser(1) : arc(1), c.row});
        const std::string refusal = host.refusalOnLoad();
        EXPECT_EQ(refusal, c.refusal);
        if (*c.refusal)
            continue;
        const auto rows = host.node->getCraftParam();
        ASSERT_EQ(rows.count(7), 1u);
        EXPECT_EQ(rows.at(7).craft_current, 180);
        EXPECT_EQ(rows.at(7).craft_off_current, 90);
    }
}
