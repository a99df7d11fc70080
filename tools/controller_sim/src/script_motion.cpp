/*
 * Works out where the arm is on its last move from the simulated time alone. begin() stores the
 * move, and the joint path is computed from it on first use and kept until the next begin().
 */
#include "script_motion.h"

#include <algorithm>
#include <cmath>

namespace controller_sim {

double ScriptMotion::doneAt(double t) const
{
    const double whole = end - start;
    // From 2 s to 6 s, t = 3 gives 0.25. A move without duration counts as done.
    return whole > 0.0 ? std::clamp((t - start) / whole, 0.0, 1.0) : 1.0;
}

void ScriptMotion::begin(std::vector<double> fromJoints, ToolPath way, double startTime, double endTime)
{
    from = std::move(fromJoints);
    toolPath = std::move(way);
    moveTcpOffset = tcpOffset;
    start = startTime;
    end = endTime;
    jointPath_.reset();
}

const JointPath& ScriptMotion::jointPath(const ArmKinematics& kinematics)
{
    if (!jointPath_) {
        if (from.size() == joints.size())
            jointPath_ = toolPath.jointPath(kinematics, moveTcpOffset, from, joints);
        // Without a start that matches the joints in number, the path stays at the target.
        if (!jointPath_)
            jointPath_ = JointPath::straight(from.size() == joints.size() ? from : joints, joints);
    }
    return *jointPath_;
}

std::vector<double> ScriptMotion::jointsAt(double t, const ArmKinematics& kinematics)
{
    return jointPath(kinematics).at(doneAt(t));
}

nlohmann::json ScriptMotion::pathFrom(double t) const
{
    const std::size_t samples = path.size();
    // Rounded down, so the rest starts at or just behind the arm: 5 samples at a share of 0.6 give
    // 2.4, hence index 2.
    const std::size_t first = samples ? static_cast<std::size_t>(std::floor(doneAt(t) * double(samples - 1))) : 0;
    nlohmann::json rest = nlohmann::json::array();
    for (std::size_t i = first; i < samples; ++i)
        rest.push_back(path[i]);
    return rest;
}

} // namespace controller_sim
