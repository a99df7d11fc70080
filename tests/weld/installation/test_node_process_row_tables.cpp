// The stored tables of process rows as a whole: a list of row ids that does
// not name the rows (ids offered without a row) is refused when the
// installation is loaded, naming key and row. A row that cannot be read as
// stored (its labels not its kind's, a value empty, read as 0: a seam
// welded at 0 A) loads, and a node that uses what cannot be read of it is
// refused, naming the row.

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

TEST(StoredProcessRowTables, AreRefusedOnLoadUnlessTheirIdListNamesTheirRows)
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
        // What a row holds is judged where a node uses it.
        {"an empty current", 0, {arc(1), edited(arc(7), current, "craft_current:/")}, {}, {1, 7}, ""},
        // A row without an id a node can name is named by no list.
        {"an id beyond an int, not listed", 0, {arc(1), edited(arc(7), "ID:7.000000/", "ID:2147483648.000000/")}, {},
            {1}, ""},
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
// welds with the values it names. One that cannot be read as stored (labels
// missing, unknown or repeated, a value empty or without a label) loads, as
// the rows beside it do; a node that uses what cannot be read of it is
// refused, naming the row, and a row without an id is named by no node.
TEST(StoredProcessRowTables, RowsThatCannotBeReadLoadAndAreRefusedWhereANodeUsesThem)
{
    const std::string current = "craft_current:180.000000/";
    const std::string offCurrent = "craft_off_current:90.000000/";
    struct Case
    {
        const char* what;
        bool laser;
        std::string row;
        std::vector<int> ids; // the rows a node can name, in table order
        const char* fault; // where a node moves, strikes and ends with the second row
    };
    const Case cases[] = {
        // The welding and the end current stand in each other's places.
        {"labels in another order", false,
            edited(edited(edited(arc(7), current, "#"), offCurrent, current), "#", offCurrent), {1, 7}, ""},
        {"five values without labels", false, "1/2/3/4/5/", {1}, ""},
        {"a value without its label", false, edited(arc(7), current, "180.000000/"), {1, 7},
            "process row 7 holds the value \"180.000000\" without a label"},
        {"a label missing", false, edited(arc(7), current, ""), {1, 7},
            "process row 7 (craft_current) holds no welding current, so the welder would be given 0 A"},
        {"an unknown label", false, edited(arc(7), current, "craft_curent:180.000000/"), {1, 7},
            "process row 7 holds the unknown label 'craft_curent'"},
        {"a label twice", false, edited(arc(7), current, current + current), {1, 7},
            "process row 7 (craft_current) holds two values: which of them the row means cannot be told"},
        {"an empty last value", false,
            edited(arc(7), "craft_arc_extinguishing_time:0.500000/", "craft_arc_extinguishing_time:"), {1, 7},
            "process row 7 (craft_arc_extinguishing_time) holds no arc-end time, which would be read as 0 s"},
        // A text that ends early would weld with its missing values at 0.
        {"a row ending early", false, "ID:7.000000/plate_thickness:0.000000/craft_speed:20.000000/", {1, 7},
            "process row 7 (craft_current) holds no welding current, so the welder would be given 0 A"},
        {"an arc label in a laser row", true, laser(4) + current, {1, 4},
            "process row 4 holds the unknown label 'craft_current'"},
        {"an empty laser power", true, edited(laser(4), "craft_power:2.500000/", "craft_power:/"), {1, 4},
            "process row 4 (craft_power) holds no laser power, so the welder would be given 0"},
        // Read as an int, 2147483648 was row -2147483648, and 7.5 was row 7.
        {"no id", true, edited(laser(4), "ID:4.000000/", ""), {1}, ""},
        {"an id beyond an int", false, edited(arc(7), "ID:7.000000/", "ID:2147483648.000000/"), {1}, ""},
        {"an id with a fraction", false, edited(arc(7), "ID:7.000000/", "ID:7.5/"), {1}, ""},
        // A weld start's row -1 is its "No", -2 its wait for a row: offered,
        // such a row welded without an arc.
        {"the id -1", false, edited(arc(7), "ID:7.000000/", "ID:-1.000000/"), {1}, ""},
        {"the id -2", true, edited(laser(4), "ID:4.000000/", "ID:-2.000000/"), {1}, ""},
        {"the id twice", false, edited(arc(7), "ID:7.000000/", "ID:7.000000/ID:7.000000/"), {1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeHost host;
        host.node.reset();
        host.model->set("weldTypeIndex", c.laser ? 1 : 0);
        const std::vector<std::string> rows{c.laser ? laser(1) : arc(1), c.row};
        host.model->set(c.laser ? "lasProcessParameters" : "processParameters", rows);
        ASSERT_EQ(host.refusalOnLoad(), "");
        EXPECT_EQ(
            host.model->get(c.laser ? "lasProcessParameters" : "processParameters", std::vector<std::string>{}), rows)
            << "the stored rows are left as they are";
        EXPECT_EQ(host.node->processRowIds(), c.ids);
        EXPECT_EQ(host.node->processRowFault(1), "") << "the row beside it welds";
        if (c.ids.size() < 2) {
            EXPECT_EQ(host.node->getCraftParam().size(), 1u);
            for (const int none : {int(-2147483648LL), -1, -2})
                EXPECT_FALSE(host.node->processRow(none)) << none;
            continue;
        }
        EXPECT_EQ(host.node->processRowFault(c.ids[1]), c.fault);
        if (!*c.fault) {
            const auto read = host.node->getCraftParam();
            ASSERT_EQ(read.count(7), 1u);
            EXPECT_EQ(read.at(7).craft_current, 180);
            EXPECT_EQ(read.at(7).craft_off_current, 90);
        }
    }
}
