#pragma once

#include <cstdint>

namespace weld_common_datatype {
namespace weld_node_management {

// One process-parameter ("craft") row. Arc rows fill the first fifteen
// fields, laser rows id, plate_thickness, craft_speed and the last four;
// every field a row does not fill stays 0.
struct CraftParam
{
    int32_t id = 0;
    uint8_t plate_thickness = 0;
    uint16_t craft_speed = 0; // mm/s
    double craft_current = 0.0; // A
    double craft_voltage = 0.0; // V
    uint8_t craft_weave = 0; // 0 none, else a WeaveType value
    double craft_frequency = 0.0; // Hz
    uint8_t craft_amplitude = 0; // mm
    uint16_t craft_standing_time = 0; // ms
    uint16_t craft_hold_distance = 0;
    double craft_angle = 0.0;
    uint8_t craft_direction = 0;
    double craft_off_voltage = 0.0; // V
    double craft_off_current = 0.0; // A
    double craft_arc_extinguishing_time = 0.0;
    double craft_power = 0.0;
    double craft_las_frequency = 0.0;
    uint16_t craft_ramp_time = 0; // ms
    uint16_t craft_slow_descent_time = 0; // ms
};

} // namespace weld_node_management
} // namespace weld_common_datatype
