// Process-parameter rows: their stored text form and its parser, which
// reads each value by its label, and the label:value/ splitter the
// calibration records share.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installation/process_rows/process_parameter_row_index.h"
#include "installation/process_rows/process_parameter_rows.h"

using weld_common_datatype::weld_node_management::CraftParam;
using Kind = ProcessParameterRows::RowKind;

namespace {

// Gives the arc values fixed non-zero numbers, so a value the round trip loses shows up as 0. Only
// the id differs between two calls. The parser and index tests below expect these numbers, so a
// change here must be made there too.
std::string arcRow(int id)
{
    CraftParam row;
    row.id = id;
    row.plate_thickness = 6;
    row.craft_speed = 10;
    row.craft_current = 180;
    row.craft_voltage = 30;
    row.craft_weave = 1;
    row.craft_frequency = 1.5;
    row.craft_amplitude = 10;
    row.craft_standing_time = 200;
    row.craft_hold_distance = 5;
    row.craft_angle = 12.25;
    row.craft_direction = 1;
    row.craft_off_voltage = 18;
    row.craft_off_current = 90;
    row.craft_arc_extinguishing_time = 0.3;
    return ProcessParameterRows::formatArc(row);
}

} // namespace

// Only id, thickness and speed are set here. The zero in the expected tail shows that a field
// nobody filled is still written, as 0.000000, rather than left out of the text.
TEST(ProcessRowText, NewArcRowWritesEveryValueFixedWithSixDecimals)
{
    CraftParam row;
    row.id = 1;
    row.plate_thickness = 6;
    row.craft_speed = 10;
    const std::string text = ProcessParameterRows::formatArc(row);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with these pairs.
    EXPECT_EQ(text.rfind("ID:1.000000/plate_thickness:6.000000/craft_speed:10.000000/", 0), 0u);
    const std::string tail = "craft_arc_extinguishing_time:0.000000/";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The id and the fourteen arc values make fifteen pairs.
    EXPECT_EQ(ProcessParameterRows::split(text).size(), 15u);
}

TEST(ProcessRowText, LaserRowHasSevenPairsAndNegativesKeepTheirSign)
{
    CraftParam row;
    row.id = 4;
    row.craft_power = 2.5;
    row.craft_las_frequency = 1;
    row.craft_ramp_time = 300;
    EXPECT_EQ(ProcessParameterRows::formatLaser(row),
        "ID:4.000000/plate_thickness:0.000000/craft_speed:0.000000/craft_power:2.500000/"
        "craft_las_frequency:1.000000/craft_ramp_time:300.000000/"
        "craft_slow_descent_time:0.000000/");
    // Values and labels are matched by position. The label brings its own colon and format adds
    // the closing slash, so -3.5 with "x:" becomes "x:-3.500000/".
    EXPECT_EQ(ProcessParameterRows::format({-3.5}, {"x:"}), "x:-3.500000/");
}

// Six decimals are enough for the fractions used here: 0.3 is stored as 0.300000 and reads back as
// the same double.
TEST(ProcessRowParser, ArcRowRoundTripsThroughItsText)
{
    const auto rows = ProcessParameterRows::parse({arcRow(7)}, ProcessParameterRows::arcLabels(), Kind::Arc);
    ASSERT_EQ(rows.size(), 1u);
    const CraftParam& row = rows.at(7);
    EXPECT_EQ(row.plate_thickness, 6);
    EXPECT_EQ(row.craft_speed, 10);
    EXPECT_DOUBLE_EQ(row.craft_current, 180);
    EXPECT_DOUBLE_EQ(row.craft_voltage, 30);
    EXPECT_EQ(row.craft_weave, 1);
    EXPECT_DOUBLE_EQ(row.craft_frequency, 1.5);
    EXPECT_EQ(row.craft_amplitude, 10);
    EXPECT_EQ(row.craft_standing_time, 200);
    EXPECT_EQ(row.craft_hold_distance, 5);
    EXPECT_DOUBLE_EQ(row.craft_angle, 12.25);
    EXPECT_EQ(row.craft_direction, 1);
    EXPECT_DOUBLE_EQ(row.craft_off_voltage, 18);
    EXPECT_DOUBLE_EQ(row.craft_off_current, 90);
    EXPECT_DOUBLE_EQ(row.craft_arc_extinguishing_time, 0.3);
    // An arc row has no label for the laser power, so the field stays at 0.
    EXPECT_DOUBLE_EQ(row.craft_power, 0);
}

// The numbers are written without the six decimals that format produces, so the parser must not
// depend on that form. The laser frequency keeps its fraction, 1.5.
TEST(ProcessRowParser, LaserRowFillsIdThicknessSpeedAndTheLastFourFields)
{
    const auto rows
        = ProcessParameterRows::parse({"ID:3/plate_thickness:2/craft_speed:40/craft_power:2.5/craft_las_frequency:1.5/"
                                       "craft_ramp_time:120/craft_slow_descent_time:80/"},
            ProcessParameterRows::laserLabels(), Kind::Laser);
    ASSERT_EQ(rows.count(3), 1u);
    const CraftParam& row = rows.at(3);
    EXPECT_EQ(row.craft_speed, 40);
    EXPECT_DOUBLE_EQ(row.craft_power, 2.5);
    EXPECT_DOUBLE_EQ(row.craft_las_frequency, 1.5);
    EXPECT_EQ(row.craft_ramp_time, 120);
    EXPECT_EQ(row.craft_slow_descent_time, 80);
    EXPECT_DOUBLE_EQ(row.craft_current, 0);
}

// An empty first text makes the whole list count as holding no rows: in the last case even the
// good row after it is not returned.
TEST(ProcessRowParser, StoredListsWithoutRows)
{
    const struct
    {
        const char* what;
        std::vector<std::string> rows;
    } cases[] = {
        {"default list", {""}},
        {"empty list", {}},
        {"first text empty", {"", arcRow(1)}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ProcessParameterRows::parse(c.rows, ProcessParameterRows::arcLabels(), Kind::Arc).empty())
            << c.what;
    }
}

// Three texts give two rows: the second "ID:2" is dropped, so the thickness stays 1 and does not
// become 9. "ID:5/" shows that an id alone is enough to make a row.
TEST(ProcessRowParser, DuplicateIdKeepsTheFirstRow)
{
    const auto rows = ProcessParameterRows::parse(
        {"ID:2/plate_thickness:1/", "ID:2/plate_thickness:9/", "ID:5/"}, ProcessParameterRows::arcLabels(), Kind::Arc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(2).plate_thickness, 1);
}

// The parser refuses none of these texts. What it cannot read as a number, or does not find,
// becomes 0, and whole-number fields keep only their low bits: a speed of -1 becomes 65536 - 1 =
// 65535, and a thickness of 300 becomes 300 - 256 = 44. A parsed row therefore does not prove that
// its stored values were in range. The last case still reads a final value that has no closing
// slash, which split on its own leaves out.
TEST(ProcessRowParser, MissingBrokenAndOversizedValues)
{
    const struct
    {
        const char* text;
        int plate;
        int speed;
        double current;
    } cases[] = {
        {"ID:1/plate_thickness:4/craft_speed:12/", 4, 12, 0}, // only the first three pairs
        {"ID:1/plate_thickness:abc/craft_speed:12/", 0, 12, 0}, // not a number
        {"ID:1/plate_thickness:6.9/craft_speed:-1/", 6, 65535, 0}, // truncated, then cut to width
        {"ID:1/plate_thickness:300/craft_speed:1/", 44, 1, 0}, // 300 in 8 bits
        {"ID:1/plate_thickness:1/craft_speed:1/craft_current:inf/", 1, 1, 0},
        {"ID:1/plate_thickness:1/craft_speed:1/craft_current:nan/", 1, 1, 0},
        {"ID:1/plate_thickness:1/craft_speed:1e30/craft_current:5/", 1, 0, 5},
        {"ID:1/2/3/4/", 0, 0, 0}, // values without labels are no values
        {"ID:1/craft_current:4/plate_thickness:2/craft_speed:3/", 2, 3, 4}, // read by label, in any order
        {"ID:1/plate_thickness:2", 2, 0, 0}, // no closing slash
    };
    for (const auto& c : cases) {
        const auto rows = ProcessParameterRows::parse({c.text}, ProcessParameterRows::arcLabels(), Kind::Arc);
        ASSERT_EQ(rows.count(1), 1u) << c.text;
        EXPECT_EQ(rows.at(1).plate_thickness, c.plate) << c.text;
        EXPECT_EQ(rows.at(1).craft_speed, c.speed) << c.text;
        EXPECT_DOUBLE_EQ(rows.at(1).craft_current, c.current) << c.text;
    }
}

// A label runs up to the next colon and its value up to the next slash after that. In
// "a:1/b2/c:3/" the piece "b2" has no colon, so it joins the following label as "b2/c"; in "k::/"
// the second colon already belongs to the value. A remainder without a closing slash yields no
// pair.
TEST(LabelValueSplitter, Cases)
{
    using Pairs = ProcessParameterRows::LabelledValues;
    const struct
    {
        const char* text;
        Pairs pairs;
    } cases[] = {
        {"ID:1.5/xx:2/", {{"ID", "1.5"}, {"xx", "2"}}},
        {"a:1/b2/c:3/", {{"a", "1"}, {"b2/c", "3"}}},
        {"a:1/b:2", {{"a", "1"}}},
        {"a:1/trailing", {{"a", "1"}}},
        {"", {}},
        {"k::/", {{"k", ":"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessParameterRows::split(c.text), c.pairs) << c.text;
    }
}

// The index parses once and answers by id, but never from rows that are no
// longer stored: a changed list, other labels or the other kind parse again.
TEST(ProcessRowIndex, AnswersByIdAndFollowsTheStoredRows)
{
    // One index serves the whole test, so each later call meets whatever the earlier ones left in
    // it.
    ProcessParameterRowIndex index;
    const auto labels = ProcessParameterRows::arcLabels();
    std::vector<std::string> texts{arcRow(1), arcRow(7)};
    ASSERT_TRUE(index.row(texts, labels, Kind::Arc, 7).has_value());
    EXPECT_EQ(index.row(texts, labels, Kind::Arc, 7)->id, 7);
    EXPECT_FALSE(index.row(texts, labels, Kind::Arc, 2).has_value());

    // The list is changed in place and keeps its length, so the index can notice the change only
    // by the texts themselves, not by the vector or its size.
    texts[1] = arcRow(2);
    EXPECT_FALSE(index.row(texts, labels, Kind::Arc, 7).has_value());
    EXPECT_TRUE(index.row(texts, labels, Kind::Arc, 2).has_value());
    EXPECT_EQ(index.rows(texts, labels, Kind::Arc).size(), 2u);

    // The same texts read as laser rows take their speed from the third value.
    const auto laser = index.row(texts, ProcessParameterRows::laserLabels(), Kind::Laser, 2);
    // The arc text has labels that a laser row does not know, yet it still gives a row, with the
    // id and speed that both kinds share.
    ASSERT_TRUE(laser.has_value());
    EXPECT_EQ(laser->craft_speed, 10);
    // An empty list must also replace what was parsed before, or rows that have been deleted would
    // still be answered.
    EXPECT_TRUE(index.rows({}, labels, Kind::Arc).empty());
}
