/*
 * Keeps a feature's name, pose and two flags in memory and answers the Feature interface from
 * them; after construction only the pose can change.
 */
#pragma once

#include <string>
#include <vector>

#include <velk_scope/feature.h>

namespace tesk::velk_scope {

// A feature of the reference host's feature model.
class StoredFeature : public Feature
{
public:
    StoredFeature(std::string name, std::vector<double> pose, bool joggable = true, bool defined = true)
        : m_name(std::move(name))
        , m_pose(std::move(pose))
        , m_joggable(joggable)
        , m_defined(defined)
    { }

    std::string getDisplayName() const override { return m_name; }
    // The pose goes out as a copy, so editing the returned vector changes nothing here; setPose()
    // is the way in.
    std::vector<double> getPose() const override { return m_pose; }
    bool isJoggable() const override { return m_joggable; }
    bool isDefined() const override { return m_defined; }

    void setPose(std::vector<double> pose) { m_pose = std::move(pose); }

private:
    std::string m_name;
    std::vector<double> m_pose;
    bool m_joggable;
    bool m_defined;
};

} // namespace tesk::velk_scope
