#pragma once

// The small vocabulary the weld program nodes exchange. The numbers are
// stored in node settings and process-parameter rows, so they never change.

namespace weld_common_datatype {

namespace welder {

// The installation setting "weldTypeIndex" holds the same numbers.
enum WelderType {
    ARC_WELDING = 0,
    LASER_WELDING = 1,
};

} // namespace welder

namespace welder_move {

// Where a weave type is stored as a number, 0 means "no weaving".
enum WeaveType {
    NO_WEAVE = 0,
    SINE_WEAVE = 1, // woven by the controller, "SINE" in the script
    CIRCLE_WEAVE = 2, // woven by the controller, "SPIRAL" in the script
    CRESCENT_WEAVE = 3, // path points from the crescent calculator
    TRAPEZOID_WEAVE = 4, // the crescent calculator's flat layout, "ZIGZAG" on screen
};

// Every value other than END_POINT means the via point.
enum WeldCircularPoint {
    VIA_POINT = 0,
    END_POINT = 1,
};

// Other values produce no motion.
enum WeldCircularType {
    CIRCULAR_ARC = 0,
    FULL_CIRCLE = 1,
};

// How a segment added by the weld start is filled; every value other than
// TAKE_CURRENT_POSE adds it without a taught point.
enum Programmatic {
    WITHOUT_POINT = 0,
    TAKE_CURRENT_POSE = 1,
};

// Stored with the seam segments; nothing interprets the values yet.
enum WeldTrackType {
    NO_TRACKING = 0,
    ARC_TRACKING = 1,
    LASER_TRACKING = 2,
};

// Argument type of the weld program root's teach-in signal.
enum ButtonTeachInType {
    TEACH_IN_NONE = 0,
    TEACH_IN_LINEAR_POINT = 1,
    TEACH_IN_CIRCULAR_MIDDLE_POINT = 2,
    TEACH_IN_CIRCULAR_END_POINT = 3,
};

} // namespace welder_move

namespace weld_node_management {

// The node kinds whose identity WeldNodeManage knows.
enum WeldNodeType {
    WELD_NODE,
    WELD_PATTERNS_NODE,
    WELD_START_NODE,
    WELD_PARAM_NODE,
    LINEAR_NODE,
    CIRCULAR_NODE,
    BIND_NODE,
    INITIAL_NODE,
    APPROACH_NODE,
    EXIT_NODE,
    TRANSITION_NODE,
    SPOT_NODE,
};

} // namespace weld_node_management

} // namespace weld_common_datatype
