#pragma once

// Parameters of the weave paths that the plug-in computes itself. Lengths in
// metres, times in seconds, as the path calculators use them.

namespace weld_common_datatype {
namespace welder_move {

struct CrescentWeaveParam
{
    double step = 0.0; // spacing unit along the seam
    double amplitude = 0.0; // sideways offset of the side points
    double depth = 0.0; // 0: flat (trapezoid) layout; else bulge of 0.8 * depth * step
    double hold_time[2] = {0.0, 0.0}; // dwell times, used by the script writer only
    double hold_distance[2] = {0.0, 0.0}; // flat layout: [0] dwell length; both come off the step
    bool direction = true; // true: the swing starts on the welding plane's +y side
};

struct TrapezoidWeaveParam
{
    double a = 0.0; // forward run of one half flank
    double amplitude = 0.0; // sideways offset of the dwell sides
    double t1 = 0.0; // dwell time on the first side
    double t2 = 0.0; // dwell time on the second side
    bool direction = true; // true: first dwell on +y for t1; false: on -y for t2
};

} // namespace welder_move
} // namespace weld_common_datatype
