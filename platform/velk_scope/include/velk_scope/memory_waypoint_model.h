#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/stored_waypoint.h>
#include <velk_scope/waypoint_model.h>

namespace tesk::velk_scope {

// The reference host's waypoints, in the order they were added.
class MemoryWaypointModel : public WaypointModel
{
public:
    std::vector<std::shared_ptr<Waypoint>> getWaypoints() const override;
    std::shared_ptr<Waypoint> getByName(const std::string& name) const override;
    bool renameWaypoint(const std::string& oldName, const std::string& newName) override;

    // False when the name is empty or taken.
    bool addWaypoint(std::shared_ptr<StoredWaypoint> waypoint);

private:
    std::vector<std::shared_ptr<StoredWaypoint>> m_waypoints;
};

} // namespace tesk::velk_scope
