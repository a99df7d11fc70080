#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/waypoint.h>

namespace tesk::velk_scope {

// The waypoints of the program.
class WaypointModel
{
public:
    virtual ~WaypointModel() = default;

    // All waypoints in the host's order.
    virtual std::vector<std::shared_ptr<Waypoint>> getWaypoints() const = 0;
    // Empty when no waypoint has that display name.
    virtual std::shared_ptr<Waypoint> getByName(const std::string& name) const = 0;
    // False when `oldName` is unknown or `newName` is taken.
    virtual bool renameWaypoint(const std::string& oldName, const std::string& newName) = 0;
};

} // namespace tesk::velk_scope
