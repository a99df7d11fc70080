#pragma once

#include <string>

#include <velk_scope/move_node.h>
#include <velk_scope/waypoint_node.h>

// The host's move enumerations as the texts the transition and spot points
// store ("MOVE_J", "NO_BLEND", "TOOL_MOTION"). A value the host does not
// define gives the text of the first value of its enumeration.
std::string to_string(const tesk::velk_scope::MoveNode::ConfigType& method);
std::string to_string(const tesk::velk_scope::WaypointNode::MotionType& motion);
std::string to_string(const tesk::velk_scope::WaypointNode::BlendType& blend);
