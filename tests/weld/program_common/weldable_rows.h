#pragma once

// Process rows every welder form of their welding type can weld with, for
// tests that need a row and care for no value of it beyond that.

#include <string>

#include <gtest/gtest.h>

#include "installation/process_rows/process_parameter_rows.h"

namespace weldable_rows {

using weld_common_datatype::weld_node_management::CraftParam;

inline CraftParam arcRow(int id, double speed = 10)
{
    CraftParam row;
    row.id = id;
    row.craft_speed = speed;
    row.craft_current = 180;
    row.craft_voltage = 24;
    row.craft_off_current = 90;
    row.craft_off_voltage = 18;
    row.craft_arc_extinguishing_time = 0.5;
    return row;
}

inline CraftParam laserRow(int id)
{
    CraftParam row;
    row.id = id;
    row.craft_speed = 10;
    row.craft_power = 2.5;
    row.craft_las_frequency = 1;
    return row;
}

// A row's text with the piece `from` (a label and its value,
// "craft_current:180.000000/") written as `to`.
inline std::string edited(std::string row, const std::string& from, const std::string& to)
{
    const std::size_t at = row.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return row.replace(at, from.size(), to);
}

} // namespace weldable_rows
