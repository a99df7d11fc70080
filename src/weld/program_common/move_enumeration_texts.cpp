/*
 * Turns the host's move enumeration values into text, each overload searching its own small table
 * through one shared lookup.
 */
#include "program_common/move_enumeration_texts.h"

#include <utility>
#include <vector>

namespace {

using TextTable = std::vector<std::pair<int, std::string>>;

// The first pair answers for every value the table does not hold.
std::string lookUp(const TextTable& table, int value)
{
    for (const auto& [key, text] : table) {
        if (key == value)
            return text;
    }
    // The table must not be empty, as front() needs an element; an unknown blend value such as 7
    // gives "NO_BLEND".
    return table.front().second;
}

} // namespace

std::string to_string(const tesk::velk_scope::MoveNode::ConfigType& method)
{
    static const TextTable table{{0, "MOVE_J"}, {1, "MOVE_L"}};
    return lookUp(table, method);
}

std::string to_string(const tesk::velk_scope::WaypointNode::MotionType& motion)
{
    // Keys decide, not positions: 2 gives "TOOL_MOTION" from the second place.
    static const TextTable table{{0, "TIME_MOTION"}, {2, "TOOL_MOTION"}, {1, "JOINT_MOTION"}};
    return lookUp(table, motion);
}

std::string to_string(const tesk::velk_scope::WaypointNode::BlendType& blend)
{
    static const TextTable table{{0, "NO_BLEND"}, {1, "SHARED_BLEND"}, {2, "WAYPOINT_BLEND"}};
    return lookUp(table, blend);
}
