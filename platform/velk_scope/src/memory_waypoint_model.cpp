/*
 * Holds waypoints as StoredWaypoint, which can be renamed, but hands them out as the base type
 * Waypoint. Adding and renaming both refuse an empty name or one held by another entry.
 */
#include <algorithm>

#include <velk_scope/memory_waypoint_model.h>

namespace tesk::velk_scope {

std::vector<std::shared_ptr<Waypoint>> MemoryWaypointModel::getWaypoints() const
{
    // Builds a new vector because the element type differs; the waypoints themselves are shared
    // with the caller.
    return {m_waypoints.begin(), m_waypoints.end()};
}

std::shared_ptr<Waypoint> MemoryWaypointModel::getByName(const std::string& name) const
{
    const auto it = std::find_if(m_waypoints.begin(), m_waypoints.end(),
        [&name](const std::shared_ptr<StoredWaypoint>& w) { return w->getDisplayName() == name; });
    return it == m_waypoints.end() ? nullptr : *it;
}

bool MemoryWaypointModel::renameWaypoint(const std::string& oldName, const std::string& newName)
{
    // Renaming to the same name passes this test, since the waypoint would otherwise clash with
    // itself.
    if (newName.empty() || (newName != oldName && getByName(newName)))
        return false;
    // The cast holds because getByName only returns elements of m_waypoints; null stays null.
    const auto waypoint = std::static_pointer_cast<StoredWaypoint>(getByName(oldName));
    if (!waypoint)
        return false;
    waypoint->setDisplayName(newName);
    return true;
}

bool MemoryWaypointModel::addWaypoint(std::shared_ptr<StoredWaypoint> waypoint)
{
    if (!waypoint || waypoint->getDisplayName().empty() || getByName(waypoint->getDisplayName()))
        return false;
    m_waypoints.push_back(std::move(waypoint));
    return true;
}

} // namespace tesk::velk_scope
