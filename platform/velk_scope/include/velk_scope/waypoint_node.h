#pragma once

#include <string>

#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// The host's waypoint node. Plug-in nodes use its blend and motion kinds.
class WaypointNode : public ProgramNode
{
public:
    enum BlendType : int {
        NO_BLEND = 0,
        SHARED_BLEND = 1,
        WAYPOINT_BLEND = 2,
    };

    enum MotionType : int {
        TIME_MOTION = 0,
        JOINT_MOTION = 1,
        TOOL_MOTION = 2,
    };

    virtual std::string getWaypointName() const = 0;
    virtual BlendType getBlendType() const = 0;
    virtual MotionType getMotionType() const = 0;
};

} // namespace tesk::velk_scope
