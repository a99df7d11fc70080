/*
 * Keeps a waypoint's name, pose and joint positions in memory; the positions stay as constructed,
 * and only the name can change.
 */
#pragma once

#include <string>
#include <vector>

#include <velk_scope/waypoint.h>

namespace tesk::velk_scope {

// A waypoint of the reference host's waypoint model.
class StoredWaypoint : public Waypoint
{
public:
    StoredWaypoint(std::string name, std::vector<double> pose, std::vector<double> jointPositions)
        : m_name(std::move(name))
        , m_pose(std::move(pose))
        , m_joints(std::move(jointPositions))
    { }

    std::string getDisplayName() const override { return m_name; }
    std::vector<double> getPose() const override { return m_pose; }
    std::vector<double> getJointPositions() const override { return m_joints; }

    // Does not look for another waypoint of that name: whoever renames must check first, as
    // WaypointModel::renameWaypoint() promises to.
    void setDisplayName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
    std::vector<double> m_pose;
    std::vector<double> m_joints;
};

} // namespace tesk::velk_scope
